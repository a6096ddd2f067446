#pragma once
// Spins another object about its own forward (z) axis at a steady rate: a ferris wheel's rim.
#include "platform/data/Reflection.h"

namespace cape {

class RotateCircle : public Component {
  CAPE_COMPONENT(RotateCircle)
public:
  Ref<Transform> _Target;    // the object to spin; empty: nothing turns
  float rotationSpeed = 2;   // degrees per second

  void Update() override;
};

}  // namespace cape
