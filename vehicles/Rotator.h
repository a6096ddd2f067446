#pragma once
// Spins a helicopter's rotors. Its current speed rises or falls by a fixed step per call, and
// the flight model only flies once that speed is high enough.
#include <vector>

#include "platform/data/Reflection.h"
#include "vehicles/FanSettings.h"

namespace cape {

class Rotator : public Component {
  CAPE_COMPONENT(Rotator)
public:
  std::vector<FanSettings> fans;
  float currentRotationSpeed = 0;
  bool isTimeLine = false;  // a cutscene copy: spins by itself, without a flight model

  // One spin-up (value true, towards `speed`) or spin-down step of 0.2, then turns every rotor
  // by rotationDirection × speed × 10 × frame time degrees.
  void Rotate(bool value, float speed);
  float GetCurrentRotationSpeed() const { return currentRotationSpeed; }

  void Start() override;
  void Update() override;
};

}  // namespace cape
