/*
 * Sends the navigation agent of a track's object to a clip's destination, once per clip and
 * playback. The reader registered at the bottom builds and checks the clip data; the mixer then
 * works from that data, which it may not change, and keeps its own flags.
 */
#include "missions/NavMeshAgentControlBehaviour.h"

#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kit/nav/NavMeshAgent.h"

namespace cape {

namespace {

// One per played track, made afresh at every start of playback: what it remembers of its clips
// (which have sent their agent off) starts cleared each time.
class NavAgentMixer : public TimelineTrackMixer {
public:
  void Apply(GameObject& target, const TimelineClipData* data, float) override {
    const auto* clip = static_cast<const NavMeshAgentControlBehaviour*>(data);
    if (!clip) return;
    // The first sight of a clip creates an entry with destinationSet false. Only that flag is
    // used; the path is read from the clip itself.
    NavMeshAgentControlBehaviour& state = clips_[clip];
    if (state.destinationSet) return;
    // Set before the lookup, so a missing destination is logged once and not at every later call.
    state.destinationSet = true;
    GameObject* mark = Engine::Current().FindObject(clip->destination);
    if (!mark) {
      Log::Error("navAgent clip: no object at path \"" + clip->destination + "\" to walk " + target.name + " to");
      return;
    }
    if (auto* agent = target.GetComponent<NavMeshAgent>()) agent->SetDestination(mark->transform().position());
  }

private:
  std::map<const NavMeshAgentControlBehaviour*, NavMeshAgentControlBehaviour> clips_;
};

// The constant exists for its initializer, which registers the track kind during static
// initialization.
[[maybe_unused]] const bool registered = RegisterTimelineTrackKind(
    {"navAgent",
     [](const Json& data, ReadContext& ctx) {
       auto r = std::make_shared<NavMeshAgentControlBehaviour>();
       ClipDataReader(data, ctx).field("destination", r->destination).Finish();
       if (r->destination.empty() || r->destination[0] != '/') {
         ReadContext::Scope s(ctx, "destination");
         ctx.Fail("a destination is an object path starting with \"/\", found \"" + r->destination + "\"");
       }
       return std::shared_ptr<const TimelineClipData>(r);
     },
     [] { return std::unique_ptr<TimelineTrackMixer>(std::make_unique<NavAgentMixer>()); }});

}  // namespace
}  // namespace cape
