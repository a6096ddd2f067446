/*
 * Sets a UI graphic to the colour of the playing clip and puts its own colour back when no clip
 * plays.
 */
#include "missions/ScreenFaderBehaviour.h"

#include <optional>

#include "platform/ui/Graphic.h"

namespace cape {

namespace {

class ScreenFaderMixer : public TimelineTrackMixer {
public:
  void Apply(GameObject& target, const TimelineClipData* data, float) override {
    auto* graphic = target.GetComponent<Graphic>();
    if (!graphic) return;
    // Taken once, before the first overwrite; a later reading would pick up a clip's colour.
    if (!original_) original_ = graphic->color;
    graphic->color = data ? static_cast<const ScreenFaderBehaviour*>(data)->color : *original_;
  }
  void Restore(GameObject& target) override {
    // Null data selects the original colour; if Apply never found a graphic, there is nothing to
    // restore.
    if (original_) Apply(target, nullptr, 0);
  }

private:
  std::optional<Color> original_;
};

[[maybe_unused]] const bool registered = RegisterTimelineTrackKind(
    {"screenFader",
     [](const Json& data, ReadContext& ctx) {
       auto r = std::make_shared<ScreenFaderBehaviour>();
       ClipDataReader(data, ctx).field("color", r->color).Finish();
       return std::shared_ptr<const TimelineClipData>(r);
     },
     [] { return std::unique_ptr<TimelineTrackMixer>(std::make_unique<ScreenFaderMixer>()); }});

}  // namespace
}  // namespace cape
