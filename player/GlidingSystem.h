#pragma once
// Gliding: while the player is airborne, well above the ground, not on a grapple line and any
// movement input is pushed, he lies flat (capsule along Z), drifts forward along his facing and
// sinks at a constant speed. Re-decided every physics step; the glide wish comes from the input
// router through SetGlideInput. Wall crawling switches the whole component off while on a wall.
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

class GlidingSystem : public Component {
  CAPE_COMPONENT(GlidingSystem)
public:
  float glidingForwardSpeed = 0;   // metres per second along the character's forward
  float glidingDownwardForce = 0;  // constant sinking speed, metres per second (set as a velocity)
  float groundDetectionRange = 0;  // metres; ground closer than this below the probe start forbids gliding
  LayerMask detectableLayers;      // what the ground probe hits

  // The glide wish of this frame (true for any movement input).
  // Switched off (on a wall, in a vehicle) the glide takes no wish: one movement at a time.
  void SetGlideInput(bool _isGliding) { isGliding = _isGliding && enabled(); }
  bool gliding() const { return isGliding; }

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

  // The probe starts this far above the character's position (his soles), in metres.
  static constexpr float kProbeLift = 0.5f;

private:
  // Whether the capsule turned to lie along the facing would overlap nothing solid.
  bool RoomToLieDown(const CapsuleCollider& cap) const;

  bool isGliding = false;
  Ref<Animator> animator;
  Ref<Rigidbody> rb;
  Ref<CapsuleCollider> capCollider;
  Ref<ThirdPersonCharacter> thirdPersonCharacter;
};

}  // namespace cape
