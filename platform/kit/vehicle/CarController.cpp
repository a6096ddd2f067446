/*
 * Drives a four-wheeled car from a throttle, a steering value and two held flags. Update takes the
 * player's controls when the player drives and passes them to SetInputs, which code drivers call
 * directly; the stored values wait there until FixedUpdate runs Drive. Drive turns them into
 * engine force, brake, grip and steering on the ray-cast vehicle, steps it, then reads the wheels
 * back for the anti-roll forces and the sliding flag. Update uses the results of those steps for
 * engine pitch, skid sound and wheel models. Awake must have found a Rigidbody and built the
 * vehicle, otherwise no driving takes place.
 */
#include "platform/kit/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

CAPE_REGISTER(CarController) {
  b.field("wheelBase", &CarController::wheelBase);
  b.field("trackWidth", &CarController::trackWidth);
  b.field("mountHeight", &CarController::mountHeight);
  b.field("wheelRadius", &CarController::wheelRadius);
  b.field("suspensionTravel", &CarController::suspensionTravel);
  b.field("suspensionStiffness", &CarController::suspensionStiffness);
  b.field("tyreGrip", &CarController::tyreGrip);
  b.field("wheelModels", &CarController::wheelModels);
  b.field("motorTorque", &CarController::motorTorque);
  b.field("torqueCurve", &CarController::torqueCurve);
  b.field("gearRatios", &CarController::gearRatios);
  b.field("reverseRatio", &CarController::reverseRatio);
  b.field("finalDrive", &CarController::finalDrive);
  b.field("idleRPM", &CarController::idleRPM);
  b.field("maxRPM", &CarController::maxRPM);
  b.field("shiftUpRPM", &CarController::shiftUpRPM);
  b.field("shiftDownRPM", &CarController::shiftDownRPM);
  b.field("automaticGear", &CarController::automaticGear);
  b.field("topSpeed", &CarController::topSpeed);
  b.field("powerShiftTorque", &CarController::powerShiftTorque);
  b.field("powerShiftUse", &CarController::powerShiftUse);
  b.field("powerShiftRefill", &CarController::powerShiftRefill);
  b.field("maxSteerAngle", &CarController::maxSteerAngle);
  b.field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle);
  b.field("highSpeedSteerAngleAtSpeed", &CarController::highSpeedSteerAngleAtSpeed);
  b.field("steerSpeed", &CarController::steerSpeed);
  b.field("brakeForce", &CarController::brakeForce);
  b.field("handbrakeForce", &CarController::handbrakeForce);
  b.field("handbrakeGrip", &CarController::handbrakeGrip);
  b.field("rearGripBias", &CarController::rearGripBias);
  b.field("antiRoll", &CarController::antiRoll);
  b.field("centerOfMassOffset", &CarController::centerOfMassOffset);
  b.field("rollInfluence", &CarController::rollInfluence);
  b.field("engineSource", &CarController::engineSource);
  b.field("minEnginePitch", &CarController::minEnginePitch);
  b.field("maxEnginePitch", &CarController::maxEnginePitch);
  b.field("openDoorSound", &CarController::openDoorSound);
  b.field("closeDoorSound", &CarController::closeDoorSound);
  b.field("hornSound", &CarController::hornSound);
  b.field("skidSound", &CarController::skidSound);
  b.field("activeControl", &CarController::activeControl);
  b.field("sleepSpeed", &CarController::sleepSpeed);
  b.state("vehicleSpeed", &CarController::vehicleSpeed);
  b.state("currentGear", &CarController::currentGear);
  b.state("neutralGear", &CarController::neutralGear);
  b.state("motorRPM", &CarController::motorRPM);
  b.state("powerShift", &CarController::powerShift);
  // The private inputs and results are registered under names without their trailing underscore.
  b.state("throttle", &CarController::throttle_);
  b.state("steer", &CarController::steer_);
  b.state("handbrake", &CarController::handbrake_);
  b.state("steerAngle", &CarController::steerAngle_);
  b.state("sliding", &CarController::sliding_);
  b.op("SetInputs", &CarController::SetInputs);
  b.op("ShiftUp", &CarController::ShiftUp);
  b.op("ShiftDown", &CarController::ShiftDown);
  b.op("Horn", &CarController::Horn);
}

namespace {
// Wheel order: front left, front right, rear left, rear right.
constexpr int kFL = 0, kFR = 1, kRL = 2, kRR = 3;
constexpr float kMsToKmh = 3.6f;
}  // namespace

CarController::CarController() = default;
CarController::~CarController() = default;

// Without a Rigidbody vehicle_ stays null, which FixedUpdate and UpdateVisuals check for. The
// wheel settings are read here once: later changes to suspension fields are not passed on by this
// class, while Drive reads wheelRadius anew for its gearing.
void CarController::Awake() {
  rigidbody_ = GetComponent<Rigidbody>();
  ai_ = GetComponent<AIVehicle>();
  if (!rigidbody_) return;
  rigidbody_->setCenterOfMass(centerOfMassOffset);
  vehicle_ = std::make_unique<RaycastVehicle>(*rigidbody_);
  const float x = trackWidth / 2, z = wheelBase / 2;
  // This order must match kFL to kRR and wheelModels, because AddWheel is called in it and later
  // code addresses wheels by index. With the default sizes the front left mount is at x -0.8, z
  // 1.3.
  const Vec3 mounts[4] = {{-x, mountHeight, z}, {x, mountHeight, z}, {-x, mountHeight, -z}, {x, mountHeight, -z}};
  for (int i = 0; i < 4; ++i) {
    WheelSettings w = WheelSettings::Sprung(mounts[i], wheelRadius, suspensionTravel, suspensionStiffness, tyreGrip);
    w.rollInfluence = rollInfluence;
    w.steered = i < 2;
    vehicle_->AddWheel(w);
  }
}

void CarController::Start() {
  if (AudioSource* s = engineSource.get()) {
    s->loop = true;
    // A source that is already playing is left alone, so its loop does not restart.
    if (s->clip && !s->isPlaying()) s->Play();
  }
}

// The values hold until the next call. While the player drives, Update overwrites them each frame,
// so a code driver's inputs last only when PlayerDrives is false.
void CarController::SetInputs(float throttle, float steer, bool handbrake, bool boost) {
  throttle_ = Clamp(throttle, -1, 1);
  steer_ = Clamp(steer, -1, 1);
  handbrake_ = handbrake;
  boost_ = boost;
}

// Gears run -1, 0, 1 and up to the number of ratios, so five ratios stop at gear 5. With
// automaticGear on, Drive may replace the choice in its next step.
void CarController::ShiftUp() {
  if (currentGear < static_cast<int>(gearRatios.size())) currentGear = currentGear == -1 ? 0 : currentGear + 1;
}

void CarController::ShiftDown() {
  if (currentGear > -1) currentGear -= 1;
}

namespace {
// Without an audio source the clip still plays, at the car's position; without a clip nothing
// happens.
void PlayOn(const Ref<AudioSource>& src, const AudioClipRef& clip, GameObject& at) {
  if (!clip) return;
  if (AudioSource* s = src.get()) s->PlayOneShot(clip);
  else AudioSource::PlayClipAtPoint(clip, at.transform().position());
}
}  // namespace

void CarController::Horn() { PlayOn(engineSource, hornSound, gameObject()); }
void CarController::OpenDoorSound() { PlayOn(engineSource, openDoorSound, gameObject()); }
void CarController::CloseDoorSound() { PlayOn(engineSource, closeDoorSound, gameObject()); }

// An AIVehicle on the object has the last word: activeControl counts only when there is none.
bool CarController::PlayerDrives() const {
  if (const AIVehicle* a = ai_.get()) return a->drivenByPlayer();
  return activeControl;
}

void CarController::ReadPlayerInput() {
  // Keys, the virtual axes and the on-screen pedal (a virtual button named after its axis) add up.
  const VirtualInput& buttons = VirtualInput::Layer(1);
  // The sum can leave the -1 to 1 range, for example key 1 plus pedal 1 gives 2, and SetInputs
  // clamps it. Opposite inputs cancel out.
  const float throttle = Input::GetAxis("Vertical") + buttons.GetAxis("Vertical") + (buttons.GetButton("Vertical") ? 1.0f : 0.0f);
  const float steer = Input::GetAxis("Horizontal") + buttons.GetAxis("Horizontal");
  SetInputs(throttle, steer, buttons.GetButton("Jump"), buttons.GetButton("Sprint"));
}

void CarController::Update() {
  if (PlayerDrives()) ReadPlayerInput();
  if (AudioSource* s = engineSource.get()) {
    // The max keeps the divisor at 1 or more when maxRPM is not above idleRPM. With the defaults,
    // 3700 revs are halfway and give a pitch of 1.35.
    const float revs = Clamp01((motorRPM - idleRPM) / std::max(1.0f, maxRPM - idleRPM));
    s->pitch = LerpF(minEnginePitch, maxEnginePitch, revs);
  }
  // skidPlayed_ limits the sound to once per slide; it is cleared as soon as Update sees the car
  // no longer sliding.
  if (sliding_ && !skidPlayed_ && skidSound) {
    PlayOn(engineSource, skidSound, gameObject());
    skidPlayed_ = true;
  }
  if (!sliding_) skidPlayed_ = false;
  UpdateVisuals();
}

void CarController::FixedUpdate() {
  if (!vehicle_ || !rigidbody_) return;
  Drive(Time::deltaTime());
}

void CarController::Drive(float dt) {
  Rigidbody& rb = *rigidbody_;
  RaycastVehicle& v = *vehicle_;
  const Vec3 forward = transform().forward();
  const float speed = Dot(rb.velocity(), forward);  // m/s along the car
  vehicleSpeed = speed * kMsToKmh;
  const float absKmh = std::abs(vehicleSpeed);

  // With an AIVehicle that neither the player nor the AI drives, the car counts as parked: stored
  // throttle is ignored, the handbrake is on and the wheels straighten. Without an AIVehicle the
  // stored inputs always apply.
  const bool driven = PlayerDrives() || (ai_ && ai_->vehicleStatus == AIVehicle::DrivenByAI);
  float throttle = driven || !ai_ ? throttle_ : 0;
  bool handbrake = driven || !ai_ ? handbrake_ : true;
  if (!driven && ai_) steer_ = 0;

  // Throttle against the direction of travel brakes first; from a near stop it reverses.
  float drive = 0, brake = 0;
  // Rolling back at 2 m/s with full throttle gives brake 1 and drive 0; once the car is slower
  // than 1 m/s backwards, the same throttle becomes drive.
  if (throttle > 0) {
    if (speed < -1) brake = throttle;
    else drive = throttle;
  } else if (throttle < 0) {
    if (speed > 1) brake = -throttle;
    else drive = throttle;
  }

  // Gear: automatic picks by revs; reverse when driving backwards.
  const int gears = static_cast<int>(gearRatios.size());
  if (automaticGear) {
    if (drive < 0) currentGear = -1;
    else if (drive > 0 && currentGear <= 0) currentGear = 1;
  }
  neutralGear = currentGear == 0 || (drive == 0 && absKmh < 2);
  // Gears count from 1 but the ratios from 0, hence the minus one. Neutral gives ratio 0, which
  // also blocks the drive force below.
  const float ratio = currentGear > 0 ? gearRatios[static_cast<std::size_t>(std::min(currentGear, gears) - 1)]
                      : currentGear < 0 ? reverseRatio : 0;
  // Revs from the driven wheels' speed through the gearbox; idle at least, free-revving in neutral.
  const float wheelRpm = std::abs(speed) / (2 * Pi * wheelRadius) * 60;
  // At 10 m/s a 0.35 m wheel turns about 273 times a minute; first gear (3.3 times 3.6) makes that
  // about 3241, plus 900 idle is about 4141.
  float rpm = idleRPM + wheelRpm * ratio * finalDrive;
  if (neutralGear) rpm = LerpF(idleRPM, maxRPM * 0.8f, std::abs(throttle));
  // Only the shown revs are smoothed, closing a fifth of the gap in a 0.02 s step. Shifting and
  // the drive force use the unsmoothed rpm.
  motorRPM = LerpF(motorRPM, Clamp(rpm, idleRPM, maxRPM), Clamp01(dt * 10));
  if (automaticGear && currentGear > 0 && !neutralGear) {
    // At most one shift per step, and the new ratio counts from the next one. The two thresholds
    // must lie far enough apart: shifting up from first at 5600 lands near 3890 in second, well
    // above 2600, so the box does not hunt.
    if (rpm > shiftUpRPM && currentGear < gears) ++currentGear;
    else if (rpm < shiftDownRPM && currentGear > 1) --currentGear;
  }

  // Power shift: a boost reserve that multiplies the torque while held.
  float boostFactor = 1;
  // A full reserve of 100 lasts 4 seconds at 25 points per second and takes about 17 seconds to
  // refill at 6.
  if (boost_ && drive != 0 && powerShift > 0) {
    boostFactor = powerShiftTorque;
    powerShift = std::max(0.0f, powerShift - powerShiftUse * dt);
  } else {
    powerShift = std::min(100.0f, powerShift + powerShiftRefill * dt);
  }

  float wheelForce = 0;
  const bool pastTop = absKmh >= topSpeed && drive * speed > 0;
  // The rev limit also caps reverse: with the defaults 6825 revs are reached at about 68 km/h, far
  // below topSpeed.
  if (drive != 0 && ratio > 0 && !pastTop && rpm <= maxRPM * 1.05f) {
    const float share = torqueCurve.Evaluate(Clamp01((rpm - idleRPM) / std::max(1.0f, maxRPM - idleRPM)));
    const float torque = motorTorque * share * boostFactor * std::abs(drive);
    // Torque over the wheel radius gives the force: 260 at the curve's peak in first gear makes
    // about 8825 newtons for both rear wheels together. The sign comes from drive, as the ratios
    // are positive.
    wheelForce = torque * ratio * finalDrive / wheelRadius * (drive < 0 ? -1.0f : 1.0f);
  }
  // Rear-wheel drive: half the force on each driven wheel.
  v.SetEngineForce(kRL, wheelForce / 2);
  v.SetEngineForce(kRR, wheelForce / 2);
  v.SetEngineForce(kFL, 0);
  v.SetEngineForce(kFR, 0);

  // A parked car with nobody in it holds still on its brakes.
  if (!driven && ai_ && drive == 0) brake = std::max(brake, 1.0f);
  // Bullet's brake is the largest rolling impulse a wheel may take in one step.
  for (int i = 0; i < 4; ++i) v.SetBrake(i, brake * brakeForce * dt);
  // The rear tyres grip a little more than the front ones, so the car runs wide rather than
  // spinning when pushed; the handbrake takes most of that grip away.
  const float rearGrip = handbrake ? tyreGrip * handbrakeGrip : tyreGrip * rearGripBias;
  // Set in each step so that grip returns when the handbrake is released. With the defaults it is
  // 1.56 normally and 0.54 under the handbrake, against 1.2 at the front.
  v.SetFriction(kRL, rearGrip);
  v.SetFriction(kRR, rearGrip);
  if (handbrake) {
    // Must follow the loop above, which would otherwise overwrite it. The stronger of foot brake
    // and handbrake counts, not their sum.
    v.SetBrake(kRL, std::max(brake * brakeForce, static_cast<float>(handbrakeForce)) * dt);
    v.SetBrake(kRR, std::max(brake * brakeForce, static_cast<float>(handbrakeForce)) * dt);
  }

  // Steering narrows with speed and turns the wheels at a limited rate.
  const float lock = LerpF(maxSteerAngle, highSpeedSteerAngle, absKmh / std::max(1.0f, highSpeedSteerAngleAtSpeed));
  // At 55 km/h the default lock is halfway between 34 and 9, so 21.5 degrees; a 0.02 s step turns
  // the wheels by 3.2 degrees at most.
  steerAngle_ = MoveTowards(steerAngle_, steer_ * lock, steerSpeed * dt);
  v.SetSteering(kFL, steerAngle_);
  v.SetSteering(kFR, steerAngle_);

  // The forces, brakes, grip and steering must be set before this, and the compression and skid
  // values read after it, so that they belong to this step.
  v.Step(dt);
  ApplyAntiRoll(kFL, kFR);
  ApplyAntiRoll(kRL, kRR);

  sliding_ = false;
  for (int i = 0; i < 4; ++i) sliding_ = sliding_ || (v.grounded(i) && v.skid(i) < 0.6f);

  // Nobody drives and the car has come to rest: let it sleep until something hits it.
  const bool still = Magnitude(rb.velocity()) < sleepSpeed && Magnitude(rb.angularVelocity()) < 0.2f;
  // The timer restarts at any movement or when someone takes over, so only a full second at rest
  // lets the body sleep. A car without an AIVehicle is never put to sleep here.
  restTime_ = !driven && ai_ && still ? restTime_ + dt : 0;
  if (restTime_ > 1 && !rb.IsSleeping()) rb.Sleep();
}

// A compression difference of 0.1 with antiRoll 9000 gives 900 newtons up on the left and 900 down
// on the right. A wheel off the ground gets no force, so its partner's is then not balanced.
void CarController::ApplyAntiRoll(int left, int right) {
  RaycastVehicle& v = *vehicle_;
  const float force = (v.compression(left) - v.compression(right)) * antiRoll;
  if (force == 0) return;
  const Vec3 up = transform().up();
  // The more compressed side is pushed up and the other pulled down, resisting the roll.
  if (v.grounded(left)) rigidbody_->AddForceAtPosition(up * force, v.wheelPosition(left));
  if (v.grounded(right)) rigidbody_->AddForceAtPosition(up * -force, v.wheelPosition(right));
}

void CarController::UpdateVisuals() {
  if (!vehicle_) return;
  // Models beyond the fourth are ignored and empty slots are skipped, so the list may be short or
  // have gaps.
  for (std::size_t i = 0; i < wheelModels.size() && i < 4; ++i) {
    Transform* t = wheelModels[i].get();
    if (!t) continue;
    const int w = static_cast<int>(i);
    t->setPosition(vehicle_->wheelPosition(w));
    const float yaw = w < 2 ? steerAngle_ : 0;
    // The body's rotation comes first, so that steering and spin turn about the car's own axes on
    // a slope too.
    t->setRotation(transform().rotation() * Euler(vehicle_->wheelSpin(w), yaw, 0));
  }
}

}  // namespace cape
