#pragma once
// The parts of a bike that the enter/leave sequence uses, on the bike's root. A bike has no door.
#include "platform/audio/AudioClip.h"
#include "platform/data/Reflection.h"
#include "platform/kit/vehicle/CameraViewSetting.h"

namespace cape {

class BikeComponents : public Component {
  CAPE_COMPONENT(BikeComponents)
public:
  Ref<Transform> handleTrigger;
  Ref<Transform> sitPoint;
  Ref<Transform> driver;
  std::vector<AudioClipRef> deathSoundClips;
  bool driving = false;
  CameraViewSetting cameraViewSetting;
};

}  // namespace cape
