#pragma once
// Car physics on the ray-cast vehicle: four wheels on springs, rear-wheel drive through an
// engine torque curve and a gearbox, steering that narrows with speed, foot brake, handbrake
// (locks and loosens the rear wheels so the tail slides), an anti-roll bar per axle and a
// lowered centre of mass, a top speed, and an engine sound whose pitch follows the revs.
//
// Needs a Rigidbody (and its colliders, tagged "Vehicle") on the same object. The driver is
// the player's controls while the AIVehicle on the same object says driven-by-player (or
// `activeControl` is set); otherwise SetInputs (traffic AI) or nothing (parked: brakes on, and
// the body sleeps once it has come to rest).
#include <vector>

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/data/AnimationCurve.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/physics/RaycastVehicle.h"

namespace cape {

class Rigidbody;
class AudioSource;
class AIVehicle;

class CarController : public Component {
  CAPE_COMPONENT(CarController)
public:
  CarController();
  ~CarController() override;

  // ---- Wheels (object local, metres) ----------------------------------------------------------
  float wheelBase = 2.6f;      // front to rear axle
  float trackWidth = 1.6f;     // left to right wheel
  float mountHeight = 0.0f;    // suspension mounts, above the object's origin
  FloatInRange<5, 300, 100> wheelRadius = 0.35f;  // 0.05 to 3
  FloatInRange<0, 3> suspensionTravel = 0.3f;
  FloatInRange<1, 1000> suspensionStiffness = 35;  // per unit of mass (N/m/kg)
  FloatInRange<0, 10> tyreGrip = 1.2f;           // front tyre grip: largest friction impulse per unit of load (about gs)
  std::vector<Ref<Transform>> wheelModels;  // visual wheels: FL, FR, RL, RR (optional)

  // ---- Engine and gearbox ---------------------------------------------------------------------
  FloatInRange<0, 100000> motorTorque = 260;   // newton metres at the top of the torque curve
  // Share of motorTorque over revs (0 = idleRPM, 1 = maxRPM).
  AnimationCurve torqueCurve{{{0, 0.7f}, {0.55f, 1}, {1, 0.75f}}, true};
  std::vector<float> gearRatios{3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
  float reverseRatio = 3.2f;
  float finalDrive = 3.6f;
  float idleRPM = 900;
  float maxRPM = 6500;
  float shiftUpRPM = 5600;
  float shiftDownRPM = 2600;
  bool automaticGear = true;  // false: ShiftUp/ShiftDown choose the gear
  float topSpeed = 170;       // km/h; no drive force beyond it
  float powerShiftTorque = 1.6f;  // torque multiplier while the power shift (boost) is held
  float powerShiftUse = 25;       // reserve points per second spent while boosting
  float powerShiftRefill = 6;     // points per second regained when not boosting

  // ---- Steering and brakes --------------------------------------------------------------------
  float maxSteerAngle = 34;            // degrees at standstill
  float highSpeedSteerAngle = 9;       // degrees at highSpeedSteerAngleAtSpeed and beyond
  float highSpeedSteerAngleAtSpeed = 110;  // km/h
  float steerSpeed = 160;              // degrees per second the wheels turn
  FloatInRange<0, 1000000> brakeForce = 2600;             // newtons per wheel at full brake
  FloatInRange<0, 1000000> handbrakeForce = 15000;        // newtons on each rear wheel (enough to lock it)
  float handbrakeGrip = 0.45f;         // share of rear grip left under the handbrake
  float rearGripBias = 1.3f;           // rear grip over front grip (above 1: stable, runs wide)
  float antiRoll = 9000;               // newtons per unit of compression difference, per axle
  Vec3 centerOfMassOffset{0, -0.55f, 0.1f};  // moves the body's centre of mass (metres, local)
  float rollInfluence = 0.05f;         // 0: tyre side forces never roll the body, 1: full

  // ---- Sound ----------------------------------------------------------------------------------
  Ref<AudioSource> engineSource;  // looped engine sound; pitch follows the revs
  float minEnginePitch = 0.7f;
  float maxEnginePitch = 2.0f;
  AudioClipRef openDoorSound;
  AudioClipRef closeDoorSound;
  AudioClipRef hornSound;
  AudioClipRef skidSound;

  bool activeControl = false;  // read the player's controls without an AIVehicle
  float sleepSpeed = 0.2f;     // m/s: a parked car this slow for a second goes to sleep

  // ---- Readings (the dashboard shows these) ---------------------------------------------------
  float vehicleSpeed = 0;  // km/h, signed along the car's forward
  int currentGear = 0;     // 1.. forward gears, -1 reverse, 0 neutral
  bool neutralGear = true;
  float motorRPM = 0;
  float powerShift = 100;  // boost reserve 0..100

  // Inputs for code drivers: throttle -1..1 (negative brakes, then reverses), steer -1..1,
  // handbrake, boost.
  void SetInputs(float throttle, float steer, bool handbrake, bool boost = false);
  void ShiftUp();
  void ShiftDown();
  void Horn();
  void OpenDoorSound();
  void CloseDoorSound();

  float steerAngle() const { return steerAngle_; }  // degrees the front wheels are turned
  RaycastVehicle* vehicle() const { return vehicle_.get(); }
  bool sliding() const { return sliding_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

private:
  bool PlayerDrives() const;
  void ReadPlayerInput();
  void Drive(float dt);
  void ApplyAntiRoll(int left, int right);
  void UpdateVisuals();

  Ref<Rigidbody> rigidbody_;
  Ref<AIVehicle> ai_;
  std::unique_ptr<RaycastVehicle> vehicle_;
  float throttle_ = 0, steer_ = 0;
  bool handbrake_ = false, boost_ = false;
  float steerAngle_ = 0;
  float restTime_ = 0;
  bool sliding_ = false;
  bool skidPlayed_ = false;
};

}  // namespace cape
