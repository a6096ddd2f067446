/*
 * Moves a capsule through the physics world and lets it slide along what it hits. Each pass sweeps
 * the remaining motion, advances to just before the surface, and turns the rest along that
 * surface. The returned velocity has lost its part along each surface normal, so callers should
 * carry it into the next step. Floor and wall flags describe the latest call only.
 */
#include "platform/kit/character/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"

namespace cape {

CAPE_REGISTER(CharacterMover) {
  b.field("slopeLimit", &CharacterMover::slopeLimit);
  b.field("maxSlides", &CharacterMover::maxSlides);
  b.field("skinWidth", &CharacterMover::skinWidth);
  b.field("solidLayers", &CharacterMover::solidLayers);
  b.state("body", &CharacterMover::body_);
  b.state("capsule", &CharacterMover::capsule_);
  b.state("onFloor", &CharacterMover::onFloor_);
  b.state("onWall", &CharacterMover::onWall_);
  b.state("floorNormal", &CharacterMover::floorNormal_);
  b.state("sweeps", &CharacterMover::sweeps_);
}

void CharacterMover::Awake() {
  body_ = GetComponent<Rigidbody>();
  capsule_ = GetComponent<CapsuleCollider>();
}

Vec3 CharacterMover::MoveAndSlide(Vec3 velocity, float dt) {
  onFloor_ = onWall_ = false;
  sweeps_ = 0;
  Rigidbody* body = body_.get();
  CapsuleCollider* capsule = capsule_.get();
  if (!enabled() || !capsule || dt <= 0) return velocity;
  Transform& t = transform();
  const Vec3 start = t.position();
  // The capsule's core segment in the world (the collider's own scale rules, see CapsuleCollider).
  const int axis = std::clamp(capsule->direction.value, 0, 2);
  const Vec3 scale = glm::abs(t.lossyScale());
  const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float radius = std::max(capsule->radius.value * across, 1e-4f);
  // Half the core segment without the round ends: height 2 and radius 0.5 give 0.5. A capsule
  // shorter than its diameter becomes a sphere.
  const float half = std::max(0.0f, 0.5f * capsule->height.value * scale[axis] - radius);
  Vec3 local(0.0f);
  local[axis] = 1;
  const Vec3 centre = t.TransformPoint(capsule->center);
  const Vec3 u = Normalized(Rotate(t.rotation(), local));
  const Vec3 a = centre - u * half, b = centre + u * half;

  PhysicsWorld& world = PhysicsWorld::Current();
  const float floorCos = std::cos(slopeLimit.value * Deg2Rad);
  Vec3 offset(0.0f);
  Vec3 motion = velocity * dt;
  for (int i = 0; i < maxSlides.value; ++i) {
    const float len = Magnitude(motion);
    // Also protects the division by len below.
    if (len < 1e-7f) break;
    ++sweeps_;
    RaycastHit hit;
    if (!world.SweepCapsule(a + offset, b + offset, radius, motion, solidLayers, body, &hit)) {
      offset += motion;
      break;
    }
    const Vec3 dir = motion / len;
    const Vec3 n = hit.normal;
    // Stop short along the motion so that the gap across the surface is the skin.
    const float into = -Dot(dir, n);
    // Dividing by the approach angle keeps the gap constant: with skin 0.02 and into 0.5 it backs
    // off 0.04, which is 0.02 across the surface. On near-parallel contact it does not advance at
    // all, only slides.
    const float back = into > 1e-3f ? skinWidth.value / into : len;
    const float advance = std::clamp(hit.distance - back, 0.0f, len);
    offset += dir * advance;
    const Vec3 rest = motion - dir * advance;
    motion = rest - n * Dot(rest, n);
    // On flat ground (3, -4, 0) becomes (3, 0, 0), so falling speed does not build up.
    velocity -= n * Dot(velocity, n);
    // With a limit of 45 degrees the threshold is about 0.71: a 30 degree slope (0.87) is floor, a
    // 60 degree one (0.5) is wall. Ceilings count as walls too.
    if (n.y >= floorCos) {
      onFloor_ = true;
      floorNormal_ = n;
    } else {
      onWall_ = true;
    }
  }
  if (body && body->isKinematic) world.MoveBodyNow(*body, start + offset);
  else t.setPosition(start + offset);
  return velocity;
}

}  // namespace cape
