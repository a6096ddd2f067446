/*
 * Gives a component control of its Bullet body through a proxy shared with the physics world.
 * Operations that act on the body first call Ready, which lets the world bring it up to date, and
 * do nothing when there is no body; apart from WakeUp they also leave a kinematic body alone.
 * Getters read the proxy as it stands, without Ready, and fall back on stored values or the
 * transform when there is no Bullet body. Moves and changes of the centre of mass are only noted
 * on the proxy, for the world to apply later.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(Rigidbody) {
  b.field("mass", &Rigidbody::mass);
  b.field("drag", &Rigidbody::drag);
  b.field("angularDrag", &Rigidbody::angularDrag);
  b.field("useGravity", &Rigidbody::useGravity);
  b.field("isKinematic", &Rigidbody::isKinematic);
  b.field("constraints", &Rigidbody::constraints);
  b.field("interpolation", &Rigidbody::interpolation);
  b.field("detectCollisions", &Rigidbody::detectCollisions);
  b.field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
  // The state entries call the getters, so they show Bullet's live values rather than the stored
  // copies.
  b.stateFn("velocity", [](const Rigidbody& r) { return r.velocity(); });
  b.stateFn("angularVelocity", [](const Rigidbody& r) { return r.angularVelocity(); });
  b.stateFn("centerOfMass", [](const Rigidbody& r) { return r.centerOfMass(); });
  b.stateFn("isSleeping", [](const Rigidbody& r) { return r.IsSleeping(); });
  b.op("Sleep", &Rigidbody::Sleep);
  b.op("WakeUp", &Rigidbody::WakeUp);
}

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().Add(*this); }

// Leaves the world it joined, which need not be the current one by now.
void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}

// A non-null result always has a Bullet body, so callers use p->body without a further test.
BodyProxy* Rigidbody::Ready() {
  if (!world_) return nullptr;
  BodyProxy* p = world_->Ready(*this);
  return p && p->body ? p : nullptr;
}

namespace {
// Covers both a missing proxy and a proxy whose body is not built, so the getters need a single
// null test.
btRigidBody* BodyOf(const BodyProxy* p) { return p ? p->body.get() : nullptr; }
}  // namespace

Vec3 Rigidbody::velocity() const {
  const btRigidBody* rb = BodyOf(proxy_.get());
  return rb ? ToVec(rb->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
  // Stored before the early return, so that velocity() gives this value back while no Bullet body
  // exists.
  velocity_ = v;
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  // The linear factor removes speed along locked axes: a factor of (1, 0, 1) turns (2, 3, 4) into
  // (2, 0, 4).
  p->body->setLinearVelocity(ToBt(v) * p->body->getLinearFactor());
  // Setting a velocity does not wake a sleeping Bullet body, so it is woken here.
  p->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  const btRigidBody* rb = BodyOf(proxy_.get());
  return rb ? ToVec(rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  p->body->setAngularVelocity(ToBt(w) * p->body->getAngularFactor());
  p->body->activate(true);
}

// The pose is read and set on the transform, not on the Bullet body, which follows when the world
// next syncs.
Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::setPosition(Vec3 p) { transform().setPosition(p); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::setRotation(Quat q) { transform().setRotation(q); }

Vec3 Rigidbody::centerOfMass() const {
  if (customCenterOfMass_) return centerOfMass_;
  const BodyProxy* p = proxy_.get();
  if (!p || !p->body) return centerOfMass_;
  // The offset holds the centre of mass with the object's scale applied, so dividing gives the
  // local point: an offset of 1 under a scale of 2 is 0.5. A zero scale gives 0 on that axis
  // instead of a division by zero.
  const Vec3 s = p->pose.scale;
  const Vec3 o = ToVec(p->offset.getOrigin());
  return Vec3(s.x != 0 ? o.x / s.x : 0, s.y != 0 ? o.y / s.y : 0, s.z != 0 ? o.z / s.z : 0);
}

void Rigidbody::setCenterOfMass(Vec3 localPoint) {
  customCenterOfMass_ = true;
  centerOfMass_ = localPoint;
  // The body's frame sits on its centre of mass, so a new centre needs a rebuild and not just a
  // changed setting.
  if (proxy_) proxy_->needsRebuild = true;
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  centerOfMass_ = Vec3(0.0f);
  if (proxy_) proxy_->needsRebuild = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (const btRigidBody* rb = BodyOf(proxy_.get())) return ToVec(rb->getCenterOfMassPosition());
  return transform().TransformPoint(centerOfMass());
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  const btRigidBody* rb = BodyOf(proxy_.get());
  if (!rb) return velocity_;
  // Bullet wants the point relative to the centre of mass, in world axes; the result includes the
  // speed due to spin.
  return ToVec(rb->getVelocityInLocalPoint(ToBt(worldPoint) - rb->getCenterOfMassPosition()));
}

// Only records the target; a second call before the world applies it replaces the first, and
// without a proxy the call is dropped.
void Rigidbody::MovePosition(Vec3 position) {
  if (!proxy_) return;
  proxy_->hasMovePosition = true;
  proxy_->movePosition = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (!proxy_) return;
  proxy_->hasMoveRotation = true;
  proxy_->moveRotation = glm::normalize(rotation);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  btRigidBody& rb = *p->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    // Bullet divides by mass, so the mass is multiplied in to cancel it: 3 m/s² on a 4 kg body
    // becomes 12 N. VelocityChange does the same with an impulse, which changes the velocity at
    // once, while forces add up until the step.
    case ForceMode::Acceleration: rb.applyCentralForce(f * p->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb.applyCentralImpulse(f * p->mass); break;
  }
  rb.activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  btRigidBody& rb = *p->body;
  const btVector3 f = ToBt(force);
  // Lever arm from the centre of mass in world axes; the further the force's line passes from that
  // centre, the more spin it gives.
  const btVector3 rel = ToBt(worldPosition) - rb.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    case ForceMode::Acceleration: rb.applyForce(f * p->mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(f * p->mass, rel); break;
  }
  rb.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  btRigidBody& rb = *p->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    // Added straight to the spin, so the inertia plays no part; the angular factor keeps locked
    // axes still.
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor()); break;
    case ForceMode::Acceleration: {
      // Torque = world inertia tensor x angular acceleration.
      const btMatrix3x3& r = rb.getWorldTransform().getBasis();
      // scaled() multiplies the columns of r by the local inertia, giving R x diag(I) x Rᵀ.
      // Unrotated, an inertia of (2, 3, 4) and an acceleration of (0, 5, 0) give a torque of (0,
      // 15, 0).
      const btMatrix3x3 inertia = r.scaled(rb.getLocalInertia()) * r.transpose();
      rb.applyTorque(inertia * t);
      break;
    }
  }
  rb.activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  // The body's point nearest the centre: on its colliders' bounds, else its centre of mass.
  Vec3 target = ToVec(p->body->getCenterOfMassPosition());
  // Starting from infinity, the first collider replaces the centre of mass as target, which stays
  // only for a body without colliders.
  float best = std::numeric_limits<float>::infinity();
  for (Collider* c : p->parts) {
    const Vec3 q = world_->impl().BoundsOf(*c).ClosestPoint(centre);
    const float d = Distance(q, centre);
    if (d < best) {
      best = d;
      target = q;
    }
  }
  const float distance = Distance(target, centre);
  float strength = force;
  // Strength falls off linearly to nothing at the radius: 100 at distance 3 of 10 leaves 70. A
  // radius of zero or less means full strength at any distance.
  if (radius > 0) {
    if (distance > radius) return;
    strength *= 1.0f - distance / radius;
  }
  // Lowering the centre tilts the push upwards without changing the falloff. With the target 3 m
  // along x and a modifier of 4, the direction is (0.6, 0.8, 0). When the two points coincide it
  // is straight up.
  Vec3 dir = target - (centre - Vec3(0, upwardsModifier, 0));
  const float len = Magnitude(dir);
  dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
  // Acts through the centre of mass, so the blast adds no spin even when the nearest point is off
  // centre.
  AddForce(dir * strength, mode);
}

void Rigidbody::Sleep() {
  BodyProxy* p = Ready();
  if (!p || p->kinematic) return;
  // Without clearing the velocities the body would carry on with its old motion when woken.
  p->body->setLinearVelocity(btVector3(0, 0, 0));
  p->body->setAngularVelocity(btVector3(0, 0, 0));
  p->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (BodyProxy* p = Ready()) p->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  const btRigidBody* rb = BodyOf(proxy_.get());
  // A kinematic body, or one without a Bullet body, never counts as sleeping.
  return rb && !proxy_->kinematic && !rb->isActive();
}

}  // namespace cape
