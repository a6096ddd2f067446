#pragma once
// The parts of a car (or the helicopter) that the enter/leave sequence uses, on the vehicle's
// root: where the humanoid stands to get in, the door that swings open, where he sits, who
// drives, and how the vehicle camera frames it.
#include "platform/audio/AudioClip.h"
#include "platform/data/Reflection.h"
#include "platform/kit/vehicle/CameraViewSetting.h"

namespace cape {

class CarComponents : public Component {
  CAPE_COMPONENT(CarComponents)
public:
  Ref<Transform> handleTrigger;  // the "HandleTrigger" volume: stand here to get in
  Ref<Transform> door;           // swings about its local vertical axis
  Ref<Transform> sitPoint;       // the driver's seat
  Ref<Transform> driver;         // the driver character sitting in it, if any
  std::vector<AudioClipRef> deathSoundClips;
  CameraViewSetting cameraViewSetting;
  bool driving = false;          // a driver character drives it
};

}  // namespace cape
