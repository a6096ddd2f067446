/*
 * Registers the "timeDilation" track kind, whose mixer sets the global time scale from the playing
 * clip. The scale found when the first clip starts is kept, and returns in gaps between clips and
 * on Restore.
 */
#include "missions/TimeDilationBehaviour.h"

#include <optional>

#include "platform/core/Engine.h"

namespace cape {

namespace {

class TimeDilationMixer : public TimelineTrackMixer {
public:
  void Apply(GameObject&, const TimelineClipData* data, float) override {
    if (!original_) {
      // Nothing is saved before the first clip, so a scale set by other code until then is the one
      // that returns.
      if (!data) return;
      original_ = Time::timeScale();
    }
    Time::setTimeScale(data ? static_cast<const TimeDilationBehaviour*>(data)->timeScale : *original_);
  }
  void Restore(GameObject& target) override {
    if (original_) Apply(target, nullptr, 0);
  }

private:
  std::optional<float> original_;
};

[[maybe_unused]] const bool registered = RegisterTimelineTrackKind(
    {"timeDilation",
     [](const Json& data, ReadContext& ctx) {
       auto r = std::make_shared<TimeDilationBehaviour>();
       ClipDataReader(data, ctx).field("timeScale", r->timeScale).Finish();
       if (r->timeScale < 0) {
         ReadContext::Scope s(ctx, "timeScale");
         ctx.Fail("a time scale cannot be below 0");
       }
       return std::shared_ptr<const TimelineClipData>(r);
     },
     [] { return std::unique_ptr<TimelineTrackMixer>(std::make_unique<TimeDilationMixer>()); }});

}  // namespace
}  // namespace cape
