#pragma once
// A damped spring on one value: the force pulls `value` towards `target` in proportion to the
// distance (stiffness `strength`), the damping opposes `velocity` (`damper`, per second).
// Integrated semi-implicitly: the velocity is updated first and the value moves with the new
// velocity. Used by the grapple rope for the decay of its wave.
namespace cape {

class Spring {
public:
  // One integration step of `deltaTime` seconds.
  void Update(float deltaTime);
  // Value and velocity to 0; strength, damper and target stay.
  void Reset();
  void SetValue(float v) { value = v; }
  void SetTarget(float t) { target = t; }
  void SetDamper(float d) { damper = d; }
  void SetStrength(float s) { strength = s; }
  void SetVelocity(float v) { velocity = v; }
  float Value() const { return value; }
  float Velocity() const { return velocity; }

private:
  float strength = 0;  // force per unit of distance from the target
  float damper = 0;    // per second
  float target = 0;
  float velocity = 0;  // value units per second
  float value = 0;
};

}  // namespace cape
