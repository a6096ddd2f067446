/*
 * Decides whether a collider's tag concerns a trigger entry, and converts entries from and to
 * JSON.
 */
#include "missions/ObjectiveTrigger.h"

#include <algorithm>

namespace cape {

bool ObjectiveTrigger::Matches(const std::string& tag) const {
  if (!checkTags) return true;
  // With checkTags on and an empty tagsInvolved, nothing matches.
  return std::find(tagsInvolved.begin(), tagsInvolved.end(), tag) != tagsInvolved.end();
}

void FieldCodec<ObjectiveTrigger>::Read(const Json& j, ObjectiveTrigger& v, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a trigger entry object, found " + JsonTypeName(j));
  // Keys may come in any order, and one that is absent leaves its member as it was, which for a
  // new entry is the default.
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope s(ctx, it.key());
    const std::string& k = it.key();
    if (k == "destroyThisOnTrigger") FieldCodec<bool>::Read(*it, v.destroyThisOnTrigger, ctx);
    else if (k == "checkTags") FieldCodec<bool>::Read(*it, v.checkTags, ctx);
    else if (k == "tagsInvolved") FieldCodec<std::vector<std::string>>::Read(*it, v.tagsInvolved, ctx);
    else if (k == "OnTriggerEnter") FieldCodec<CallbackList>::Read(*it, v.OnTriggerEnter, ctx);
    else if (k == "OnTriggerStay") FieldCodec<CallbackList>::Read(*it, v.OnTriggerStay, ctx);
    else if (k == "OnTriggerExit") FieldCodec<CallbackList>::Read(*it, v.OnTriggerExit, ctx);
    else ctx.Fail("unknown key \"" + k + "\" in a trigger entry");
  }
}

Json FieldCodec<ObjectiveTrigger>::Write(const ObjectiveTrigger& v) {
  // Writes every member, defaults included, under the key names Read accepts, so the result can be
  // read back.
  return Json{{"destroyThisOnTrigger", v.destroyThisOnTrigger},
              {"checkTags", v.checkTags},
              {"tagsInvolved", FieldCodec<std::vector<std::string>>::Write(v.tagsInvolved)},
              {"OnTriggerEnter", FieldCodec<CallbackList>::Write(v.OnTriggerEnter)},
              {"OnTriggerStay", FieldCodec<CallbackList>::Write(v.OnTriggerStay)},
              {"OnTriggerExit", FieldCodec<CallbackList>::Write(v.OnTriggerExit)}};
}

}  // namespace cape
