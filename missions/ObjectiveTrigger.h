#pragma once
// One trigger entry of an objective: which colliders match, and what runs when a matching
// collider enters, stays in or leaves the objective's trigger volume.
//
//   {"destroyThisOnTrigger": true, "checkTags": true, "tagsInvolved": ["Player"],
//    "OnTriggerEnter": [{"target": "/Missions/Rooftop", "component": "Level", "method": "UpdateObjective"}]}
#include <string>
#include <vector>

#include "platform/data/CallbackList.h"

namespace cape {

struct ObjectiveTrigger {
  bool destroyThisOnTrigger = false;  // a matching entry destroys the objective's object
  bool checkTags = false;             // only colliders tagged as in tagsInvolved match
  std::vector<std::string> tagsInvolved;  // exact, case-sensitive
  CallbackList OnTriggerEnter;
  CallbackList OnTriggerStay;  // every physics step a matching collider stays inside
  CallbackList OnTriggerExit;

  bool Matches(const std::string& tag) const;
};

template <> struct FieldCodec<ObjectiveTrigger> {
  static void Read(const Json& j, ObjectiveTrigger& v, ReadContext& ctx);
  static Json Write(const ObjectiveTrigger& v);
};

}  // namespace cape
