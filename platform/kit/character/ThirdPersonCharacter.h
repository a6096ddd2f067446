#pragma once
// The humanoid walker: a capsule body with frozen rotation that walks, runs, sprints, turns,
// crouches and jumps from one move request. Whoever steers the character (the player's input,
// a city person's agent, a police officer) calls Move with the same six arguments; the walker
// itself never reads input.
//
// Expected on the object: a Rigidbody (its rotation constraints are set to 112, frozen) and a
// CapsuleCollider standing on the object's origin (the origin is the soles: centre.y = height / 2).
// An Animator is optional; when present it receives "OnGround", "Forward", "Turn", "Crouch",
// "isSprinting", "Jump" and "JumpLeg".
//
// Motion is driven by velocity, not by the animation: Move sets the horizontal velocity towards
// move x speed (accelerating at m_GroundAcceleration, in the air at a share of it), keeps the
// vertical velocity to gravity, and turns the body about the world up axis towards the move
// direction. While airborne the walker adds gravity x (m_GravityMultiplier - 1) every physics
// step, so a jump of take-off speed v rises v² / (2 g m_GravityMultiplier). On the ground the legs
// make up for the sliding friction between capsule and ground (μ g per second, μ the average of
// the two colliders' friction), so the body keeps the gait speed exactly, however often Move runs.
#include <cstdint>

#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/data/RangedFields.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

class ThirdPersonCharacter : public Component {
  CAPE_COMPONENT(ThirdPersonCharacter)
public:
  // ---- Tuning (scene data) -------------------------------------------------------------------
  NonNegativeFloat m_WalkSpeed{2.0f};          // m/s at full move input with `walking`
  NonNegativeFloat m_RunSpeed{5.0f};           // m/s at full move input
  NonNegativeFloat m_SprintMultiplier{1.6f};   // speed factor while sprinting
  UnitFraction m_CrouchSpeedMultiplier{0.5f};  // speed factor while crouched
  NonNegativeFloat m_GroundAcceleration{40.0f};  // m/s² towards the wanted horizontal velocity
  UnitFraction m_AirControl{0.3f};             // share of m_GroundAcceleration available in the air
  NonNegativeFloat m_JumpPower{8.0f};          // m/s upwards at take-off
  // Gravity factor: 2 on foot; the glide sets 1 while gliding. Extra gravity is added in the air.
  NonNegativeFloat m_GravityMultiplier{2.0f};
  NonNegativeFloat m_MovingTurnSpeed{360.0f};      // deg/s of turning at full move input
  NonNegativeFloat m_StationaryTurnSpeed{180.0f};  // deg/s of turning on the spot
  // Metres below the soles within which ground counts as under the feet.
  NonNegativeFloat m_GroundCheckDistance{0.3f};
  UnitFraction m_CrouchHeightScale{0.5f};  // capsule height and centre while crouched, share of standing
  // What the character stands on and bumps his head against.
  LayerMask m_SolidLayers = Physics::DefaultRaycastLayers;

  // The one move request. move: world-space wish (its length above 1 counts as 1); crouch and
  // jump: held crouch, jump this step; sprint: run at m_SprintMultiplier; updateRotation: turn
  // towards move; walking: walk instead of run. Does nothing while the component is disabled.
  void Move(Vec3 move, bool crouch, bool jump, bool sprint, bool updateRotation, bool walking);

  // Off while another mover owns the body's horizontal motion in the air (a glide's drift): Move
  // then neither steers nor brakes in the air. On by default.
  void SetAirSteering(bool on) { airSteering_ = on; }
  bool airSteering() const { return airSteering_; }

  bool isGrounded() const { return grounded_; }
  bool isCrouching() const { return crouching_; }
  Vec3 groundNormal() const { return groundNormal_; }
  // Forward and turn amounts of the last move: |move| (0..1) and the signed angle of the move
  // direction from the body's forward, in radians.
  float forwardAmount() const { return forwardAmount_; }
  float turnAmount() const { return turnAmount_; }
  // Standing capsule height and centre, taken when the walker wakes.
  float standingHeight() const { return capsuleHeight_; }
  // Take-offs since the walker woke.
  int jumpCount() const { return jumpCount_; }

  void Awake() override;
  void FixedUpdate() override;

private:
  void CheckGroundStatus();
  void ApplyTurn(Vec3 move, float dt);
  void ScaleCapsuleForCrouching(bool crouch);
  bool HeadroomBlocked() const;
  void UpdateAnimator(bool sprint, bool walking, float dt);
  // Velocity the ground's friction takes from a sliding body in one step of `dt`.
  float FrictionLoss(float dt) const;
  void AddFrictionCompensation(Vec3& velocity, float dt) const;

  Ref<Rigidbody> rigidbody_;
  Ref<CapsuleCollider> capsule_;
  Ref<Animator> animator_;
  bool grounded_ = true;
  bool jumping_ = false;  // took off and still rising: the ground check is skipped
  bool crouching_ = false;
  bool airSteering_ = true;
  int jumpCount_ = 0;
  Vec3 groundNormal_{0, 1, 0};
  float groundFriction_ = 0;     // average friction of capsule and ground
  Vec3 wantedHorizontal_{0.0f};  // m/s, the last move's target on the ground
  std::uint64_t moveStep_ = ~std::uint64_t{0};  // physics steps done when Move last ran
  float forwardAmount_ = 0;
  float turnAmount_ = 0;
  float capsuleHeight_ = 0;
  Vec3 capsuleCenter_{0.0f};
};

}  // namespace cape
