#pragma once
// Spins a pickup's marker about the world vertical axis, a fixed angle per frame.
#include "platform/data/Reflection.h"

namespace cape {

class PickupUIRotator : public Component {
  CAPE_COMPONENT(PickupUIRotator)
public:
  Ref<Transform> rotator;   // the transform to spin
  float rotationSpeed = 0;  // degrees per frame (not scaled by the frame time)

  void Update() override;
};

}  // namespace cape
