/*
 * Lets a timeline track drive a light's colour, intensity and range. The reader registered below
 * turns clip data into a LightControlBehaviour, and the mixer writes those values to the target's
 * Light, or the remembered originals when no clip is given.
 */
#include "missions/LightControlBehaviour.h"

#include <optional>

#include "platform/render/Light.h"

namespace cape {

namespace {

class LightMixer : public TimelineTrackMixer {
public:
  void Apply(GameObject& target, const TimelineClipData* data, float) override {
    auto* light = target.GetComponent<Light>();
    if (!light) return;
    // Taken once, before the first write; a later capture would store a clip's values as the
    // originals.
    if (!original_) {
      LightControlBehaviour o;
      o.color = light->color;
      o.intensity = light->intensity;
      o.range = light->range;
      original_ = o;
    }
    const auto* clip = static_cast<const LightControlBehaviour*>(data);
    const LightControlBehaviour& use = clip ? *clip : *original_;
    light->color = use.color;
    light->intensity = use.intensity;
    light->range = use.range;
  }
  void Restore(GameObject& target) override {
    // A null clip selects the originals. If Apply never found a light, there is nothing to put
    // back.
    if (original_) Apply(target, nullptr, 0);
  }

private:
  std::optional<LightControlBehaviour> original_;
};

// Initialising this constant performs the registration; its value is not read.
[[maybe_unused]] const bool registered = RegisterTimelineTrackKind(
    {"light",
     [](const Json& data, ReadContext& ctx) {
       auto r = std::make_shared<LightControlBehaviour>();
       ClipDataReader(data, ctx)
           .field("color", r->color)
           .field("intensity", r->intensity)
           .field("bounceIntensity", r->bounceIntensity)
           .field("range", r->range)
           .Finish();
       return std::shared_ptr<const TimelineClipData>(r);
     },
     [] { return std::unique_ptr<TimelineTrackMixer>(std::make_unique<LightMixer>()); }});

}  // namespace
}  // namespace cape
