/*
 * Registers the "emission" track kind: a reader that turns clip data into shared settings, and a
 * mixer that writes the clip's colour to the renderer's material. The mixer keeps the emission it
 * found before its first change, and writes it back whenever no clip applies and on Restore.
 */
#include "missions/StandardMaterialEmissionBehaviour.h"

#include <optional>

#include "platform/render/MeshRenderer.h"

namespace cape {

namespace {

class EmissionMixer : public TimelineTrackMixer {
public:
  void Apply(GameObject& target, const TimelineClipData* data, float) override {
    auto* renderer = target.GetComponent<MeshRenderer>();
    if (!renderer) return;
    const auto* clip = static_cast<const StandardMaterialEmissionBehaviour*>(data);
    // A clip meant for another material counts as no clip, so a colour set earlier by this track
    // is undone instead of staying on.
    if (clip && (!clip->materialIndicesMatch || clip->materialIndex != 0)) clip = nullptr;
    if (!original_) {
      if (!clip) return;  // nothing changed yet
      original_ = renderer->material().emission;
    }
    renderer->material().emission = clip ? clip->color : *original_;
  }
  void Restore(GameObject& target) override {
    if (original_) Apply(target, nullptr, 0);
  }

private:
  std::optional<Color> original_;
};

[[maybe_unused]] const bool registered = RegisterTimelineTrackKind(
    {"emission",
     [](const Json& data, ReadContext& ctx) {
       auto r = std::make_shared<StandardMaterialEmissionBehaviour>();
       ClipDataReader(data, ctx)
           .field("materialIndex", r->materialIndex)
           .field("color", r->color)
           .field("materialIndicesMatch", r->materialIndicesMatch)
           .Finish();
       return std::shared_ptr<const TimelineClipData>(r);
     },
     [] { return std::unique_ptr<TimelineTrackMixer>(std::make_unique<EmissionMixer>()); }});

}  // namespace
}  // namespace cape
