/*
 * Each update with time passing turns the stored destination into a wanted velocity, moves the
 * current velocity towards it within the acceleration limit, then applies the result to position
 * and yaw. Setting or resetting the path only changes the goal; the motion itself happens in
 * Update. Steering bends the straight heading before contact, while KeepClear corrects the new
 * position as a hard limit. Both walk the shared obstacle list and treat each obstacle as a circle
 * on the ground; no route is searched for.
 */
#include "platform/kit/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/nav/NavMeshObstacle.h"

namespace cape {

CAPE_REGISTER(NavMeshAgent) {
  b.field("speed", &NavMeshAgent::speed);
  b.field("angularSpeed", &NavMeshAgent::angularSpeed);
  b.field("acceleration", &NavMeshAgent::acceleration);
  b.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  b.field("radius", &NavMeshAgent::radius);
  b.field("autoBraking", &NavMeshAgent::autoBraking);
  b.field("updatePosition", &NavMeshAgent::updatePosition);
  b.field("updateRotation", &NavMeshAgent::updateRotation);
  b.field("isStopped", &NavMeshAgent::isStopped);
  b.state("hasPath", &NavMeshAgent::hasPath_);
  b.state("destination", &NavMeshAgent::destination_);
  b.state("velocity", &NavMeshAgent::velocity_);
  b.state("remainingDistance", &NavMeshAgent::remaining_);
  b.op("SetDestinationTo", &NavMeshAgent::SetDestinationTo);
  b.op("ResetPath", &NavMeshAgent::ResetPath);
}

namespace {
Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }
// Closer than this to the destination counts as there, metres.
constexpr float kArrived = 0.05f;
}  // namespace

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!gameObject().activeInHierarchy() || !enabled()) return false;
  destination_ = target;
  hasPath_ = true;
  // Measured here too, so remainingDistance() read before the next Update already belongs to this
  // destination.
  remaining_ = Magnitude(Flat(target - transform().position()));
  return true;
}

void NavMeshAgent::SetDestinationTo(GameObject* target) {
  if (target) SetDestination(target->transform().position());
}

// The velocity is left alone: without a path Update wants zero velocity, so the agent slows within
// its acceleration.
void NavMeshAgent::ResetPath() {
  hasPath_ = false;
  remaining_ = 0;
}

// The wanted direction: straight for the destination, bent away from every obstacle whose
// circle lies across the way ahead (to the right when one sits dead ahead).
Vec3 NavMeshAgent::Steering(Vec3 position, Vec3 direction) const {
  const float lookAhead = std::max(2.0f, float(speed) * 1.5f);
  Vec3 steer = direction;
  for (const NavMeshObstacle* o : NavMeshObstacle::All()) {
    // Obstacles under the agent's own root are passed over, or one it carries would push it about.
    if (!o->gameObject().activeInHierarchy() || o->transform().root() == transform().root()) continue;
    const Vec3 rel = Flat(o->WorldCenter() - position);
    const float along = Dot(rel, direction);
    const float clear = o->FootprintRadius() + radius + kClearance;
    // Drops circles wholly behind the agent or past the look-ahead. The cap by remaining_ keeps
    // obstacles well beyond the destination from bending the last stretch.
    if (along <= -clear || along > std::min(lookAhead, remaining_) + clear) continue;
    const Vec3 lateral = rel - direction * along;
    const float off = Magnitude(lateral);
    if (off >= clear) continue;
    const Vec3 away = off > 1e-4f ? -lateral / off : Vec3(direction.z, 0, -direction.x);
    // Stronger the nearer the obstacle's centre lies to the line and to the agent.
    const float push = (clear - off) / clear * (1.0f - 0.5f * std::max(0.0f, along) / (lookAhead + clear));
    // With clear = 1.2 and an obstacle level with the agent, 0.6 off the line, push is 0.5: one
    // full unit sideways is added to the unit heading, a turn of 45 degrees.
    steer += away * (2.0f * push);
  }
  const float m = Magnitude(steer);
  // Opposing pushes can cancel the heading, so a near-zero sum falls back to the straight
  // direction instead of being divided by.
  return m > 1e-4f ? steer / m : direction;
}

// Moves a point out of every obstacle's circle (plus the agent's radius).
Vec3 NavMeshAgent::KeepClear(Vec3 position) const {
  for (const NavMeshObstacle* o : NavMeshObstacle::All()) {
    if (!o->gameObject().activeInHierarchy() || o->transform().root() == transform().root()) continue;
    const Vec3 rel = Flat(position - o->WorldCenter());
    const float clear = o->FootprintRadius() + radius;
    const float d = Magnitude(rel);
    if (d >= clear) continue;
    // At the very centre no way out is nearer than another, so +X is taken.
    const Vec3 out = d > 1e-4f ? rel / d : Vec3(1, 0, 0);
    position += out * (clear - d);
  }
  return position;
}

void NavMeshAgent::Update() {
  const float dt = Time::deltaTime();
  if (dt <= 0) return;
  Transform& self = transform();
  const Vec3 position = self.position();
  Vec3 wanted(0.0f);
  if (hasPath_) {
    const Vec3 to = Flat(destination_ - position);
    remaining_ = Magnitude(to);
    if (remaining_ <= std::max(float(stoppingDistance), kArrived)) {
      hasPath_ = false;
      velocity_ = Vec3(0.0f);
      return;
    }
    if (!isStopped) {
      // With acceleration 8 and no stopping distance, 0.25 metres to go caps the speed at sqrt(2 *
      // 8 * 0.25) = 2.
      float target = speed;
      // Braking distance v² / 2a: slow down to be still on arrival.
      if (autoBraking && acceleration > 0)
        target = std::min(target, std::sqrt(2.0f * acceleration * std::max(0.0f, remaining_ - stoppingDistance)));
      wanted = Steering(position, to / remaining_) * target;
    }
  }
  // Also runs without a path or while isStopped, where wanted is zero; this is the braking.
  velocity_ = MoveTowards(velocity_, wanted, acceleration * dt);
  if (Magnitude(velocity_) < 1e-5f) {
    velocity_ = Vec3(0.0f);
    return;
  }
  if (updatePosition) self.setPosition(KeepClear(position + velocity_ * dt));
  if (updateRotation) {
    const float yaw = std::atan2(velocity_.x, velocity_.z) * Rad2Deg;
    Vec3 e = self.eulerAngles();
    e.y = MoveTowardsAngle(e.y, yaw, angularSpeed * dt);
    self.setEulerAngles(Vec3(0, e.y, 0));
  }
}

}  // namespace cape
