#include "player/GlidingSystem.h"

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "player/CapsuleRoom.h"

namespace cape {

CAPE_REGISTER(GlidingSystem) {
  b.state("isGliding", &GlidingSystem::isGliding);
  b.field("glidingForwardSpeed", &GlidingSystem::glidingForwardSpeed);
  b.field("glidingDownwardForce", &GlidingSystem::glidingDownwardForce);
  b.field("groundDetectionRange", &GlidingSystem::groundDetectionRange);
  b.field("detectableLayers", &GlidingSystem::detectableLayers);
  b.state("animator", &GlidingSystem::animator);
  b.state("rb", &GlidingSystem::rb);
  b.state("capCollider", &GlidingSystem::capCollider);
  b.state("thirdPersonCharacter", &GlidingSystem::thirdPersonCharacter);
  b.op("SetGlideInput", &GlidingSystem::SetGlideInput);
}

void GlidingSystem::Start() {
  animator = GetComponent<Animator>();
  rb = GetComponent<Rigidbody>();
  capCollider = GetComponent<CapsuleCollider>();
  thirdPersonCharacter = GetComponent<ThirdPersonCharacter>();
}

void GlidingSystem::FixedUpdate() {
  Animator* anim = animator.get();
  Rigidbody* body = rb.get();
  if (!anim || !body) return;
  const float dt = Time::deltaTime();  // the fixed step inside FixedUpdate

  bool drifting = false;
  const bool groundNear = Physics::Raycast(transform().position() + Up * kProbeLift, Down,
                                           groundDetectionRange, detectableLayers);
  if (anim->GetBool("OnGround")) {
    isGliding = false;
  } else if (groundNear || anim->GetBool("grapple")) {
    isGliding = false;
  } else if (isGliding && anim->GetCurrentStateName(0) == "Glide") {
    drifting = true;
    body->MovePosition(body->position() + transform().forward() * glidingForwardSpeed * dt);
    // A velocity, not a force: the sink is the same whatever the fall speed was. The drift is the
    // glide's alone: no run-up momentum and no steering by the walker on top of it.
    body->setVelocity(Vec3(0, -glidingDownwardForce, 0));
  }
  if (ThirdPersonCharacter* tpc = thirdPersonCharacter.get()) tpc->SetAirSteering(!drifting);

  // Lying along the facing while gliding; upright with the walker's usual double gravity otherwise.
  // Lying down reaches half the height ahead: against a wall (just off it after a crawl) the glide
  // waits until there is room, rather than poke the body into the wall.
  CapsuleCollider* cap = capCollider.get();
  if (isGliding && cap && cap->direction != 2 && !RoomToLieDown(*cap)) isGliding = false;
  if (cap) cap->direction = isGliding ? 2 : 1;
  if (ThirdPersonCharacter* tpc = thirdPersonCharacter.get()) tpc->m_GravityMultiplier = isGliding ? 1.0f : 2.0f;
  anim->SetBool("isGliding", isGliding);
}

bool GlidingSystem::RoomToLieDown(const CapsuleCollider& cap) const {
  const ThirdPersonCharacter* tpc = thirdPersonCharacter.get();
  const LayerMask solids = tpc ? tpc->m_SolidLayers : detectableLayers;
  return CapsuleRoom::Free(cap, transform().position(), transform().rotation(), cap.center, 2, solids);
}

void GlidingSystem::OnDisable() {
  // Whoever switched the glide off (a wall crawl) gets a walker that steers again, and no glide
  // wish is left standing: the crawl or the ride is then the one movement he makes. The pose
  // stays as it was.
  if (ThirdPersonCharacter* tpc = thirdPersonCharacter.get()) tpc->SetAirSteering(true);
  isGliding = false;
}

}  // namespace cape
