#pragma once
// Bike physics on the ray-cast vehicle: two wheels in line (the front one steered, the rear one
// driven), a balance assist that keeps the body upright while it rides, and a lean into turns.
//
// The body itself never falls over: the balance assist holds its roll at zero (a spring and
// damper about the bike's forward axis, strong enough to stand a parked bike too), and the
// lean a rider takes into a turn, the angle at which gravity balances the turn's pull
// (tan lean = v² / (g R), R from the steering and the wheel base), is shown on `leanParts`
// (the bike's model and seat, children of its object), turned about the line where the tyres
// meet the ground, so the rider on the seat leans with it. Steering narrows with speed, and
// never beyond the turn the tyres can hold. Reverse is a slow push up to `reverseTopSpeed`.
//
// Needs a Rigidbody (and colliders) on the same object. The player's controls drive it while
// the AIVehicle on the same object says driven-by-player: "Vertical" throttle and brake,
// "Horizontal" steering, "Jump" rear brake. Parked, it holds its brakes and goes to sleep.
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/physics/RaycastVehicle.h"

namespace cape {

class Rigidbody;
class AudioSource;
class AIVehicle;

class BikeController : public Component {
  CAPE_COMPONENT(BikeController)
public:
  BikeController();
  ~BikeController() override;

  float wheelBase = 1.4f;      // metres, front to rear axle
  float mountHeight = 0.55f;   // suspension mounts above the object's origin
  FloatInRange<5, 300, 100> wheelRadius = 0.35f;  // 0.05 to 3
  FloatInRange<0, 3> suspensionTravel = 0.25f;
  FloatInRange<1, 1000> suspensionStiffness = 30;  // per unit of mass (N/m/kg)
  FloatInRange<0, 10> tyreGrip = 1.4f;
  FloatInRange<0, 1000000> driveForce = 2600;     // newtons at the rear tyre from a standstill
  float topSpeed = 140;        // km/h; the drive force falls to nothing there
  FloatInRange<0, 1000> reverseTopSpeed = 15;  // km/h backwards; the push falls to nothing there
  FloatInRange<0, 1000000> brakeForce = 1800;     // newtons per wheel at full brake
  float maxSteerAngle = 30;    // degrees at standstill
  float highSpeedSteerAngle = 5;   // degrees at highSpeedSteerAngleAtSpeed and beyond
  float highSpeedSteerAngleAtSpeed = 100;  // km/h
  float steerSpeed = 120;      // degrees per second the bars turn
  float maxLean = 40;          // degrees
  float leanSpeed = 90;        // degrees per second the shown lean follows
  float balanceStiffness = 60; // per unit of mass: newton metres per radian of roll, per kg
  float balanceDamping = 2;    // per unit of mass: newton metres per radian per second, per kg
  Vec3 centerOfMassOffset{0, -0.25f, 0};
  float idleRPM = 1200, maxRPM = 9000;
  std::vector<Ref<Transform>> leanParts;  // the model and seat, leant into turns
  Ref<Transform> frontWheel, rearWheel;  // visual wheels (optional)
  Ref<AudioSource> engineSource;         // looped engine sound; pitch follows the revs
  AudioClipRef hornSound;

  // Readings.
  float vehicleSpeed = 0;  // km/h, signed along the bike's forward
  float motorRPM = 0;
  float leanAngle = 0;     // degrees shown on leanPivot, positive to the right

  // Inputs for code drivers: throttle -1..1 (negative brakes, then reverses slowly), steer -1..1.
  void SetInputs(float throttle, float steer, bool rearBrake = false);
  void Horn();

  float steerAngle() const { return steerAngle_; }
  float roll() const;  // degrees the body itself is rolled, positive to the right

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

private:
  bool PlayerDrives() const;
  void Balance(float dt);

  Ref<Rigidbody> rigidbody_;
  Ref<AIVehicle> ai_;
  std::unique_ptr<RaycastVehicle> vehicle_;
  float throttle_ = 0, steer_ = 0;
  bool rearBrake_ = false;
  float steerAngle_ = 0;
  float restTime_ = 0;
  std::vector<std::pair<Vec3, Quat>> restPoses_;  // leanParts' local poses when upright
};

}  // namespace cape
