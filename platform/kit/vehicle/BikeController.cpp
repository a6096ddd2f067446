#include "platform/kit/vehicle/BikeController.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

CAPE_REGISTER(BikeController) {
  b.field("wheelBase", &BikeController::wheelBase);
  b.field("mountHeight", &BikeController::mountHeight);
  b.field("wheelRadius", &BikeController::wheelRadius);
  b.field("suspensionTravel", &BikeController::suspensionTravel);
  b.field("suspensionStiffness", &BikeController::suspensionStiffness);
  b.field("tyreGrip", &BikeController::tyreGrip);
  b.field("driveForce", &BikeController::driveForce);
  b.field("topSpeed", &BikeController::topSpeed);
  b.field("reverseTopSpeed", &BikeController::reverseTopSpeed);
  b.field("brakeForce", &BikeController::brakeForce);
  b.field("maxSteerAngle", &BikeController::maxSteerAngle);
  b.field("highSpeedSteerAngle", &BikeController::highSpeedSteerAngle);
  b.field("highSpeedSteerAngleAtSpeed", &BikeController::highSpeedSteerAngleAtSpeed);
  b.field("steerSpeed", &BikeController::steerSpeed);
  b.field("maxLean", &BikeController::maxLean);
  b.field("leanSpeed", &BikeController::leanSpeed);
  b.field("balanceStiffness", &BikeController::balanceStiffness);
  b.field("balanceDamping", &BikeController::balanceDamping);
  b.field("centerOfMassOffset", &BikeController::centerOfMassOffset);
  b.field("idleRPM", &BikeController::idleRPM);
  b.field("maxRPM", &BikeController::maxRPM);
  b.field("leanParts", &BikeController::leanParts);
  b.field("frontWheel", &BikeController::frontWheel);
  b.field("rearWheel", &BikeController::rearWheel);
  b.field("engineSource", &BikeController::engineSource);
  b.field("hornSound", &BikeController::hornSound);
  b.state("vehicleSpeed", &BikeController::vehicleSpeed);
  b.state("motorRPM", &BikeController::motorRPM);
  b.state("leanAngle", &BikeController::leanAngle);
  b.state("throttle", &BikeController::throttle_);
  b.state("steer", &BikeController::steer_);
  b.state("steerAngle", &BikeController::steerAngle_);
  b.op("SetInputs", &BikeController::SetInputs);
  b.op("Horn", &BikeController::Horn);
}

namespace {
constexpr int kFront = 0, kRear = 1;
constexpr float kMsToKmh = 3.6f;
constexpr float kGravity = 9.81f;
constexpr float kHeldPull = 1.05f;  // share of grip * g a turn may pull sideways
}  // namespace

BikeController::BikeController() = default;
BikeController::~BikeController() = default;

void BikeController::Awake() {
  rigidbody_ = GetComponent<Rigidbody>();
  ai_ = GetComponent<AIVehicle>();
  if (!rigidbody_) return;
  rigidbody_->setCenterOfMass(centerOfMassOffset);
  vehicle_ = std::make_unique<RaycastVehicle>(*rigidbody_);
  // Wheels are addressed later by the order they are added, so the front must come first to match
  // kFront and kRear. With a wheel base of 1.4 the mounts sit at z = 0.7 and z = -0.7.
  for (int i = 0; i < 2; ++i) {
    WheelSettings w = WheelSettings::Sprung(Vec3(0, mountHeight, i == kFront ? wheelBase / 2 : -wheelBase / 2), wheelRadius,
                                            suspensionTravel, suspensionStiffness, tyreGrip);
    w.rollInfluence = 0;  // side forces never roll the body; the lean is the rider's
    w.steered = i == kFront;
    vehicle_->AddWheel(w);
  }
}

// The values stay in force until the next call, so a code driver need not call this every step.
// Clamping matters because Update adds several sources together: a held key and the on-screen
// pedal give 2, which becomes 1.
void BikeController::SetInputs(float throttle, float steer, bool rearBrake) {
  throttle_ = Clamp(throttle, -1, 1);
  steer_ = Clamp(steer, -1, 1);
  rearBrake_ = rearBrake;
}

void BikeController::Horn() {
  if (!hornSound) return;
  if (AudioSource* s = engineSource.get()) s->PlayOneShot(hornSound);
  else AudioSource::PlayClipAtPoint(hornSound, transform().position());
}

bool BikeController::PlayerDrives() const {
  const AIVehicle* a = ai_.get();
  return a && a->drivenByPlayer();
}

// Rolled 30 degrees to the right, the right axis has y = -0.5, whose arcsine is -30, so the result
// is 30. The clamp keeps rounding just past 1 from making asin return NaN.
float BikeController::roll() const {
  // The body's right tips down as it rolls to the right.
  return -std::asin(Clamp(transform().right().y, -1, 1)) * Rad2Deg;
}

void BikeController::Update() {
  if (PlayerDrives()) {
    const VirtualInput& buttons = VirtualInput::Layer(1);
    const float throttle = Input::GetAxis("Vertical") + buttons.GetAxis("Vertical") + (buttons.GetButton("Vertical") ? 1.0f : 0.0f);
    SetInputs(throttle, Input::GetAxis("Horizontal") + buttons.GetAxis("Horizontal"), buttons.GetButton("Jump"));
  }
  // Pitch runs from 0.8 at idle to 2.0 at maxRPM; halfway, at 5100 with the default revs, it is
  // 1.4. The lower bound of 1 keeps the division valid when both rev limits are equal.
  if (AudioSource* s = engineSource.get()) s->pitch = 0.8f + 1.2f * Clamp01((motorRPM - idleRPM) / std::max(1.0f, maxRPM - idleRPM));
  // The shown lean and the wheels.
  // About the tyres' ground line (the object's origin line along its forward axis).
  const Quat lean = Euler(0, 0, -leanAngle);
  if (restPoses_.size() != leanParts.size()) {  // the upright poses, taken once
    restPoses_.clear();
    // An empty entry still gets a placeholder pose, so that restPoses_ and leanParts keep the same
    // indices.
    for (const Ref<Transform>& part : leanParts)
      if (Transform* t = part.get()) restPoses_.push_back({t->localPosition(), t->localRotation()});
      else restPoses_.push_back({Vec3(0.0f), Euler(0, 0, 0)});
  }
  for (std::size_t i = 0; i < leanParts.size() && i < restPoses_.size(); ++i)
    if (Transform* t = leanParts[i].get()) {
      // Both values start from the upright pose, not the current one, so the lean does not add up
      // from frame to frame. A part 1 m above its parent's origin, leant 30 degrees right, moves
      // to x = 0.5, y = 0.87.
      t->setLocalPosition(Rotate(lean, restPoses_[i].first));
      t->setLocalRotation(lean * restPoses_[i].second);
    }
  if (vehicle_) {
    Transform* wheels[2] = {frontWheel.get(), rearWheel.get()};
    for (int i = 0; i < 2; ++i)
      if (wheels[i]) {
        // Wheels are placed in world space after the lean parts, so a wheel parented under one of
        // those still ends up where the physics has it.
        wheels[i]->setPosition(vehicle_->wheelPosition(i));
        wheels[i]->setRotation(transform().rotation() * Euler(0, 0, -leanAngle) *
                               Euler(vehicle_->wheelSpin(i), i == kFront ? steerAngle_ : 0, 0));
      }
  }
}

// Needs rigidbody_, which FixedUpdate has checked, and runs after it has updated vehicleSpeed and
// steerAngle_.
void BikeController::Balance(float dt) {
  // A spring and damper about the forward axis holds the body's roll at zero.
  Rigidbody& rb = *rigidbody_;
  const Vec3 forward = transform().forward();
  // up x world-up turns the body's up towards the world's (dv/dt = w x r); its part along the
  // forward axis is the sine of the roll.
  const float uprighting = Dot(Cross(transform().up(), Vec3(0, 1, 0)), forward);
  const float rollRate = Dot(rb.angularVelocity(), forward);  // rad/s about forward
  // Acting about the forward axis alone leaves pitch and yaw free, and multiplying by mass lets
  // one tuning suit light and heavy bikes. A 10 degree roll gives 60 * 0.174, about 10.4 newton
  // metres per kg.
  rb.AddTorque(forward * ((balanceStiffness * uprighting - balanceDamping * rollRate) * rb.mass));
  // The lean the rider takes: gravity against the pull of the turn, eased in.
  const float speed = std::abs(vehicleSpeed) / kMsToKmh;
  // Steering 10 degrees on a 1.4 m wheel base gives 0.176 / 1.4 = 0.126, a turn radius of about 8
  // m.
  const float turn = std::tan(steerAngle_ * Deg2Rad) / std::max(0.1f, static_cast<float>(wheelBase));  // 1/R
  // With that turn, 5 m/s asks for about 18 degrees; 10 m/s asks for about 52 and is held to
  // maxLean.
  const float target = Clamp(std::atan(speed * speed * turn / kGravity) * Rad2Deg, -maxLean, maxLean);
  leanAngle = MoveTowards(leanAngle, target, leanSpeed * dt);
}

void BikeController::FixedUpdate() {
  if (!vehicle_ || !rigidbody_) return;
  const float dt = Time::deltaTime();
  Rigidbody& rb = *rigidbody_;
  RaycastVehicle& v = *vehicle_;
  const float speed = Dot(rb.velocity(), transform().forward());
  vehicleSpeed = speed * kMsToKmh;
  const float absKmh = std::abs(vehicleSpeed);
  const bool driven = PlayerDrives() || (ai_ && ai_->vehicleStatus == AIVehicle::DrivenByAI);
  const float throttle = driven || !ai_ ? throttle_ : 0;
  const float steer = driven || !ai_ ? steer_ : 0;

  float drive = 0, brake = 0;
  if (throttle > 0) {
    if (speed < -0.5f) brake = throttle;
    else drive = throttle;
  } else if (throttle < 0) {
    if (speed > 0.5f) brake = -throttle;
    else drive = throttle * 0.3f;  // a slow push backwards
  }
  if (!driven && ai_) brake = 1;
  const float left = Clamp01(1 - absKmh / std::max(1.0f, static_cast<float>(topSpeed)));
  const float leftBackwards = Clamp01(1 - absKmh / std::max(1.0f, static_cast<float>(reverseTopSpeed)));
  v.SetEngineForce(kRear, drive * driveForce * (drive > 0 ? left : leftBackwards));
  v.SetEngineForce(kFront, 0);
  v.SetBrake(kFront, brake * brakeForce * dt);
  v.SetBrake(kRear, (rearBrake_ && driven ? std::max(brake, 1.0f) : brake) * brakeForce * dt);
  motorRPM = LerpF(motorRPM, idleRPM + (maxRPM - idleRPM) * Clamp01(absKmh / std::max(1.0f, static_cast<float>(topSpeed)) * 1.6f + 0.15f * std::abs(drive)), Clamp01(dt * 8));

  // The lock narrows with speed, and never beyond the turn the tyres hold: a turn of radius R
  // pulls v^2 / R sideways, at most about grip * g, and R = wheel base / tan(steer angle).
  // (Measured: from about 1.1 times that pull the rear tyre lets go at 60 km/h and the bike spins.)
  const float speedMs = absKmh / kMsToKmh;
  const float gripLock = std::atan(kHeldPull * tyreGrip * kGravity * static_cast<float>(wheelBase) / std::max(0.01f, speedMs * speedMs)) * Rad2Deg;
  const float lock = std::min(gripLock, LerpF(maxSteerAngle, highSpeedSteerAngle,
                                              absKmh / std::max(1.0f, static_cast<float>(highSpeedSteerAngleAtSpeed))));
  steerAngle_ = MoveTowards(steerAngle_, steer * lock, steerSpeed * dt);
  v.SetSteering(kFront, steerAngle_);
  v.Step(dt);
  Balance(dt);

  const bool still = Magnitude(rb.velocity()) < 0.2f && Magnitude(rb.angularVelocity()) < 0.2f;
  restTime_ = !driven && ai_ && still ? restTime_ + dt : 0;
  if (restTime_ > 1 && !rb.IsSleeping()) rb.Sleep();
}

}  // namespace cape
