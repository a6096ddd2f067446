#pragma once
// A camera shake, for explosions and heavy blows: while it lasts, the main camera is jolted
// sideways and up and down about where its own controller puts it, the jolt dying away over
// `duration` seconds and with the camera's distance from this object (nothing beyond
// `radius`). Put on an effect template, it shakes when the copy appears; Shake() starts it again.
//
// The jolt is added after the camera's controller has placed the camera (LateUpdate of an
// object made after it) and taken off again before the next frame's updates, so a controller
// that eases from the camera's current place never sees it.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class CameraShake : public Component {
  CAPE_COMPONENT(CameraShake)
public:
  NonNegativeFloat amplitude{0.3f};  // metres of jolt at the centre, at the start
  NonNegativeFloat frequency{14};    // jolts per second
  NonNegativeFloat duration{0.8f};   // seconds
  NonNegativeFloat radius{40};       // metres from this object at which the shake fades to nothing
  bool shakeOnEnable = true;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

  // Starts the shake from full strength.
  void Shake();
  bool shaking() const { return left_ > 0; }
  // The jolt (metres, world) the camera was given this frame.
  Vec3 offset() const { return offset_; }

private:
  void TakeBack();
  float left_ = 0;   // seconds of shake left
  float time_ = 0;   // seconds since the start
  Vec3 offset_{0.0f};
  Ref<Transform> shaken_;  // the camera the offset was added to
};

}  // namespace cape
