// The runner's {"click": "/Canvas/Menu/Play"} event: a press on that UI object at the start of
// the event's frame and the release (with the click) at the start of the next frame, so a
// control it holds (a TouchButton's virtual button) reads held for one frame. The press lands
// on the object itself, whatever is drawn over it, and bubbles up to its parents like any
// press; an object that is inactive or under a non-interactable canvas group gets nothing
// (logged).
#include "platform/app/InputScript.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace cape {

namespace {
[[maybe_unused]] const bool kClickHandler = [] {
  RegisterInputEventHandler("click", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const std::string path = ev.data["click"].get<std::string>();
    ReadContext::Scope s(ctx, "click");
    GameObject* o = engine.FindObject(path);
    if (!o) ctx.Fail("no object at path \"" + path + "\" at frame " + std::to_string(ev.frame));
    if (!o->GetComponent<RectTransform>()) ctx.Fail("object \"" + path + "\" is not a UI object (it has no RectTransform)");
    auto* events = engine.GetSystem<EventSystem>();
    if (!events) ctx.Fail("this engine has no UI event system");
    if (!EventSystem::ReceivesEvents(*o)) {
      engine.log().Write(LogLevel::Warning, "click at frame " + std::to_string(ev.frame) + " on \"" + path +
                                                "\" does nothing: the object is inactive or not interactable");
      return;
    }
    events->QueueClick(*o);
  });
  return true;
}();
}  // namespace

}  // namespace cape
