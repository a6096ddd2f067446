#pragma once
// The helicopter's flight model. While the rotors turn fast enough it hangs without gravity and
// moves along its own axes with smoothed speeds (forward, sideways, up and down), tilts its
// visible body towards the travel, and turns about the vertical with a smoothed yaw rate; with
// slow rotors gravity takes over and the rotation is free.
#include "platform/data/Reflection.h"

namespace cape {

class Rigidbody;
class Rotator;
class HeliAudioManager;

class Movement : public Component {
  CAPE_COMPONENT(Movement)
public:
  float movementSpeed = 10;       // metres per second at full input
  float movementSmoothness = 1;   // seconds, for horizontal speeds, tilts and yaw
  float movementAngle = 30;       // degrees of tilt at full input
  float yRotationSpeed = 10;      // target yaw value at full input
  float moveOnPercentage = 0.8f;  // share of fanRotationSpeed the rotors must pass to fly
  float upDownSpeed = 5;          // metres per second
  float upDownSmoothness = 0.5f;  // seconds
  float fanRotationSpeed = 30;    // rotor target speed with the engine on
  Ref<Transform> bodyTransform;   // the visible body that tilts

  // Stores the five inputs; rotate is clamped to -1..1.
  void SetInputs(float vertical, float horizontal, float upDown, bool engineEnabled, float rotate);

  void Start() override;
  void Update() override;

  bool flying() const { return flying_; }

private:
  friend class HeliControls;
  float vertical = 0, horizontal = 0, upDown = 0, rotate = 0;
  bool engineEnabled = false;
  float verticalVel = 0, zVel = 0;
  float horizontalVel = 0, xVel = 0;
  float yAngleVelocity = 0, yAngle = 0;
  float xAngleVelocity = 0, xAngle = 0;
  float zAngleVelocity = 0, zAngle = 0;
  float upDownVel = 0, yVelocity = 0;
  Ref<Rigidbody> rb;
  Ref<Rotator> rotator;
  Ref<HeliAudioManager> audioManager;
  bool flying_ = false;
};

}  // namespace cape
