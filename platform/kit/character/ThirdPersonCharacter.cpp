#include "platform/kit/character/ThirdPersonCharacter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace cape {

CAPE_REGISTER(ThirdPersonCharacter) {
  b.field("m_WalkSpeed", &ThirdPersonCharacter::m_WalkSpeed);
  b.field("m_RunSpeed", &ThirdPersonCharacter::m_RunSpeed);
  b.field("m_SprintMultiplier", &ThirdPersonCharacter::m_SprintMultiplier);
  b.field("m_CrouchSpeedMultiplier", &ThirdPersonCharacter::m_CrouchSpeedMultiplier);
  b.field("m_GroundAcceleration", &ThirdPersonCharacter::m_GroundAcceleration);
  b.field("m_AirControl", &ThirdPersonCharacter::m_AirControl);
  b.field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower);
  b.field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier);
  b.field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed);
  b.field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed);
  b.field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance);
  b.field("m_CrouchHeightScale", &ThirdPersonCharacter::m_CrouchHeightScale);
  b.field("m_SolidLayers", &ThirdPersonCharacter::m_SolidLayers);
  b.state("m_Rigidbody", &ThirdPersonCharacter::rigidbody_);
  b.state("m_Capsule", &ThirdPersonCharacter::capsule_);
  b.state("m_Animator", &ThirdPersonCharacter::animator_);
  b.state("m_IsGrounded", &ThirdPersonCharacter::grounded_);
  b.state("m_Jumping", &ThirdPersonCharacter::jumping_);
  b.state("m_Crouching", &ThirdPersonCharacter::crouching_);
  b.state("m_AirSteering", &ThirdPersonCharacter::airSteering_);
  b.state("m_JumpCount", &ThirdPersonCharacter::jumpCount_);
  b.state("m_GroundNormal", &ThirdPersonCharacter::groundNormal_);
  b.state("m_GroundFriction", &ThirdPersonCharacter::groundFriction_);
  b.state("m_WantedVelocity", &ThirdPersonCharacter::wantedHorizontal_);
  b.state("m_MoveStep", &ThirdPersonCharacter::moveStep_);
  b.state("m_ForwardAmount", &ThirdPersonCharacter::forwardAmount_);
  b.state("m_TurnAmount", &ThirdPersonCharacter::turnAmount_);
  b.state("m_CapsuleHeight", &ThirdPersonCharacter::capsuleHeight_);
  b.state("m_CapsuleCenter", &ThirdPersonCharacter::capsuleCenter_);
}

namespace {
// The ground ray starts this far above the soles, inside the own capsule (a ray does not hit the
// collider it starts in).
constexpr float kGroundRayLift = 0.1f;
// Animator damping of "Forward" and "Turn", seconds.
constexpr float kAnimatorDamp = 0.1f;
// Values of "Forward" per gait: the humanoid blend's walk, run and sprint thresholds.
constexpr float kWalkGait = 0.5f, kRunGait = 1.0f, kSprintGait = 2.0f;
}  // namespace

void ThirdPersonCharacter::Awake() {
  rigidbody_ = GetComponent<Rigidbody>();
  capsule_ = GetComponent<CapsuleCollider>();
  animator_ = GetComponent<Animator>();
  if (rigidbody_) rigidbody_->constraints = RigidbodyConstraints::FreezeRotation;
  if (capsule_) {
    capsuleHeight_ = capsule_->height;
    capsuleCenter_ = capsule_->center;
  }
}

void ThirdPersonCharacter::FixedUpdate() {
  // Every physics step, whoever calls Move and how often: extra gravity in the air, and on the
  // ground the push against friction (unless Move already gave it in this step).
  Rigidbody* rb = rigidbody_.get();
  if (!rb || rb->isKinematic) return;
  if (grounded_) {
    if (moveStep_ == PhysicsWorld::Current().stepCount()) return;
    Vec3 v = rb->velocity();
    AddFrictionCompensation(v, Time::deltaTime());
    rb->setVelocity(v);
    return;
  }
  if (!rb->useGravity) return;
  const float extra = m_GravityMultiplier - 1.0f;
  if (extra != 0) rb->AddForce(Physics::gravity() * extra, ForceMode::Acceleration);
}

float ThirdPersonCharacter::FrictionLoss(float dt) const {
  return groundFriction_ * Magnitude(Physics::gravity()) * std::max(0.0f, groundNormal_.y) * dt;
}

void ThirdPersonCharacter::AddFrictionCompensation(Vec3& v, float dt) const {
  // Only while the legs drive the body: standing still, friction holds it.
  const Vec3 horizontal(v.x, 0, v.z);
  if (Magnitude(wantedHorizontal_) < 1e-4f || Magnitude(horizontal) < 1e-4f) return;
  v += Normalized(horizontal) * FrictionLoss(dt);
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump, bool sprint, bool updateRotation, bool walking) {
  if (!isActiveAndEnabled()) return;
  Rigidbody* rb = rigidbody_.get();
  const float dt = Time::deltaTime();
  if (Magnitude(move) > 1.0f) move = Normalized(move);

  CheckGroundStatus();
  // On a slope the wish follows the ground.
  const Vec3 planar = ProjectOnPlane(move, groundNormal_);
  const Vec3 local = transform().InverseTransformDirection(move);
  forwardAmount_ = Magnitude(move);
  turnAmount_ = forwardAmount_ > 1e-4f ? std::atan2(local.x, local.z) : 0.0f;
  if (updateRotation) ApplyTurn(move, dt);

  ScaleCapsuleForCrouching(crouch);

  if (rb && !rb->isKinematic) {
    float speed = walking ? m_WalkSpeed : m_RunSpeed;
    if (sprint) speed *= m_SprintMultiplier;
    if (crouching_) speed *= m_CrouchSpeedMultiplier;
    const Vec3 wanted = planar * speed;
    Vec3 v = rb->velocity();
    Vec3 horizontal(v.x, 0, v.z);
    const Vec3 wantedHorizontal(wanted.x, 0, wanted.z);
    wantedHorizontal_ = grounded_ ? wantedHorizontal : Zero;
    if (grounded_) {
      horizontal = MoveTowards(horizontal, wantedHorizontal, m_GroundAcceleration * dt);
      if (jump && !crouch && !crouching_) {
        v.y = m_JumpPower;
        grounded_ = false;
        jumping_ = true;
        ++jumpCount_;
        groundNormal_ = Up;
        wantedHorizontal_ = Zero;
      }
    } else if (forwardAmount_ > 1e-4f && airSteering_) {
      // Air control steers without braking: with no wish the momentum is kept.
      horizontal = MoveTowards(horizontal, wantedHorizontal, m_GroundAcceleration * m_AirControl * dt);
    }
    Vec3 next(horizontal.x, v.y, horizontal.z);
    if (grounded_) AddFrictionCompensation(next, Time::fixedDeltaTime());
    rb->setVelocity(next);
    moveStep_ = PhysicsWorld::Current().stepCount();
  }
  UpdateAnimator(sprint, walking, dt);
}

void ThirdPersonCharacter::CheckGroundStatus() {
  Rigidbody* rb = rigidbody_.get();
  if (jumping_) {
    // Rising after a take-off: the ground just left must not catch the feet again.
    if (rb && rb->velocity().y > 0) {
      grounded_ = false;
      groundNormal_ = Up;
      return;
    }
    jumping_ = false;
  }
  const Vec3 origin = transform().position() + Up * kGroundRayLift;
  const float length = kGroundRayLift + m_GroundCheckDistance;
  RaycastHit hit;
  bool found = Physics::Raycast(origin, Down, hit, length, m_SolidLayers);
  if (found && rb && hit.rigidbody.get() == rb) {
    // Something of the own body below the feet (a carried object): look past it.
    found = false;
    for (auto& h : Physics::RaycastAll(origin, Down, length, m_SolidLayers))
      if (h.rigidbody.get() != rb) {
        hit = h;
        found = true;
        break;
      }
  }
  grounded_ = found;
  groundNormal_ = found ? hit.normal : Up;
  groundFriction_ = 0;
  if (found && hit.collider && capsule_) groundFriction_ = (hit.collider->friction + capsule_->friction) * 0.5f;
}

void ThirdPersonCharacter::ApplyTurn(Vec3 move, float dt) {
  const Vec3 flat(move.x, 0, move.z);
  if (Magnitude(flat) < 1e-4f) return;
  const float targetYaw = std::atan2(flat.x, flat.z) * Rad2Deg;
  const Vec3 forward = transform().forward();
  const float currentYaw = std::atan2(forward.x, forward.z) * Rad2Deg;
  const float turnSpeed = LerpF(m_StationaryTurnSpeed, m_MovingTurnSpeed, forwardAmount_);
  const float delta = DeltaAngle(currentYaw, MoveTowardsAngle(currentYaw, targetYaw, turnSpeed * dt));
  if (delta == 0) return;
  // About the world up axis, so that a pitch or roll set by others is kept.
  transform().setRotation(AngleAxis(delta, Up) * transform().rotation());
}

void ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
  CapsuleCollider* c = capsule_.get();
  if (!c) {
    crouching_ = grounded_ && crouch;
    return;
  }
  if (grounded_ && crouch) {
    if (!crouching_) {
      c->height = capsuleHeight_ * m_CrouchHeightScale;
      c->center = capsuleCenter_ * static_cast<float>(m_CrouchHeightScale);
      crouching_ = true;
    }
    return;
  }
  if (!crouching_) return;
  if (HeadroomBlocked()) return;  // a low ceiling keeps him crouched
  c->height = capsuleHeight_;
  c->center = capsuleCenter_;
  crouching_ = false;
}

bool ThirdPersonCharacter::HeadroomBlocked() const {
  const CapsuleCollider* c = capsule_.get();
  if (!c) return false;
  // The space between the top of the crouched capsule and the top of the standing one, probed by
  // a thinner capsule that does not touch the own (crouched) shape.
  const float r = std::max(0.01f, c->radius * 0.5f);
  const float crouchedTop = capsuleCenter_.y * m_CrouchHeightScale + capsuleHeight_ * m_CrouchHeightScale * 0.5f;
  const float standingTop = capsuleCenter_.y + capsuleHeight_ * 0.5f;
  const Vec3 feet = transform().position();
  const float low = crouchedTop + r + 0.01f;
  const float high = std::max(low, standingTop - r);
  return Physics::CheckCapsule(feet + Up * low, feet + Up * high, r, m_SolidLayers);
}

void ThirdPersonCharacter::UpdateAnimator(bool sprint, bool walking, float dt) {
  Animator* a = animator_.get();
  if (!a) return;
  const float gait = sprint ? kSprintGait : walking ? kWalkGait : kRunGait;
  a->SetFloat("Forward", forwardAmount_ * gait, kAnimatorDamp, dt);
  a->SetFloat("Turn", turnAmount_, kAnimatorDamp, dt);
  a->SetBool("Crouch", crouching_);
  a->SetBool("OnGround", grounded_);
  a->SetBool("isSprinting", sprint);
  if (!grounded_) {
    if (Rigidbody* rb = rigidbody_.get()) a->SetFloat("Jump", rb->velocity().y);
  } else {
    // Which leg leads, from the phase of the locomotion cycle: the leg that is forward at
    // take-off tucks up in the jump pose.
    const float phase = Repeat(a->GetCurrentAnimatorStateInfo(0).normalizedTime + 0.2f, 1.0f);
    a->SetFloat("JumpLeg", (phase < 0.5f ? 1.0f : -1.0f) * forwardAmount_);
  }
}

}  // namespace cape
