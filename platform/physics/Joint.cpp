/*
 * Keeps one Bullet constraint in step with the bodies it joins. Prepare drops a constraint made
 * with other bodies, waits until both sides are ready, expresses the joint frame in each Bullet
 * body's frame and hands both to Make. ConfigureConnectedFrame, BodyGone and Detach all go through
 * Drop, after which a later Prepare may build again. The twist and swing angles come from the
 * object transforms and not from the constraint, so they can be read while none exists.
 */
#include "platform/physics/Joint.h"

#include <cmath>

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

CAPE_REGISTER(Joint) {
  b.field("connectedBody", &Joint::connectedBody);
  b.field("anchor", &Joint::anchor);
  b.field("axis", &Joint::axis);
  b.field("secondaryAxis", &Joint::secondaryAxis);
  b.field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
  b.field("connectedAnchor", &Joint::connectedAnchor);
  b.field("connectedRotation", &Joint::connectedRotation);
  b.field("enableCollision", &Joint::enableCollision);
  b.state("configured", &Joint::configured_);
  b.stateFn("active", [](const Joint& j) { return j.active(); });
  b.op("ConfigureConnectedFrame", &Joint::ConfigureConnectedFrame);
}

namespace {

btTransform ObjectBodyFrame(const btRigidBody& rb) { return rb.getWorldTransform(); }

// The twist angle (degrees) of `q` about the first axis, in (-180, 180].
float TwistOf(Quat q) {
  // A quaternion and its negative are the same rotation, so the doubled angle can fall outside the
  // range. With x = w = -0.7071, atan2 gives -135, doubled -270, and adding 360 gives 90, the same
  // as for x = w = 0.7071.
  float a = 2.0f * std::atan2(q.x, q.w) * Rad2Deg;
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

}  // namespace

Joint::Joint() = default;

Joint::~Joint() { Detach(); }

void Joint::OnEnable() {
  world_ = &PhysicsWorld::Current();
  world_->Add(*this);
}

void Joint::OnDisable() { Detach(); }

void Joint::Detach() {
  // Drop needs world_ to take the constraint out of Bullet, so it runs before world_ is cleared.
  Drop();
  if (world_) world_->Remove(*this);
  world_ = nullptr;
}

void Joint::Drop() {
  // Bullet keeps a plain pointer to an added constraint, so it is removed there before the object
  // is destroyed.
  if (constraint_ && inBullet_ && world_) world_->impl().world.removeConstraint(constraint_.get());
  constraint_.reset();
  inBullet_ = false;
  builtOwn_ = builtConnected_ = nullptr;
}

void Joint::BodyGone(const Rigidbody& body) {
  if (constraint_ && (&body == builtOwn_ || &body == builtConnected_)) Drop();
}

Quat Joint::OwnFrameRotation() const {
  const Vec3 x = Normalized(axis);
  Vec3 y = secondaryAxis - x * Dot(secondaryAxis, x);
  // When secondaryAxis is parallel to axis nothing is left after the projection, so another
  // direction is made perpendicular: world-style Y, or X when axis is nearly Y. With both at
  // (0,1,0), x.y is 1 and y becomes (1,0,0).
  if (Magnitude(y) < 1e-5f) y = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) - x * x.y : Vec3(1, 0, 0) - x * x.x;
  y = Normalized(y);
  const Vec3 z = Cross(x, y);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void Joint::ConnectedPose(Vec3& position, Quat& rotation) const {
  position = Vec3(0.0f);
  rotation = Quat(1, 0, 0, 0);
  if (const Rigidbody* c = connectedBody.get()) {
    position = c->transform().position();
    rotation = c->transform().rotation();
  }
}

void Joint::ConfigureConnectedFrame() {
  const Vec3 worldAnchor = transform().TransformPoint(anchor);
  const Quat worldFrame = transform().rotation() * OwnFrameRotation();
  if (const Rigidbody* c = connectedBody.get()) {
    connectedAnchor = c->transform().InverseTransformPoint(worldAnchor);
    connectedRotation = glm::normalize(Inverse(c->transform().rotation()) * worldFrame);
  } else {
    connectedAnchor = worldAnchor;
    connectedRotation = worldFrame;
  }
  configured_ = true;
  // A constraint built with the old frame must go. When Prepare makes this call there is none yet,
  // so nothing is lost.
  Drop();
}

float Joint::CurrentTwist() const {
  Vec3 p;
  Quat r;
  ConnectedPose(p, r);
  // The own frame as seen from the connected frame. Right after ConfigureConnectedFrame both are
  // equal, so this is the identity and the angle is 0.
  const Quat rel = Inverse(r * connectedRotation) * (transform().rotation() * OwnFrameRotation());
  return TwistOf(rel);
}

float Joint::CurrentSwing() const {
  Vec3 p;
  Quat r;
  ConnectedPose(p, r);
  const Quat rel = Inverse(r * connectedRotation) * (transform().rotation() * OwnFrameRotation());
  // Rounding can push the dot product just past 1, where acos would return NaN.
  const float c = Clamp(Dot(Rotate(rel, Vec3(1, 0, 0)), Vec3(1, 0, 0)), -1.0f, 1.0f);
  return std::acos(c) * Rad2Deg;
}

void Joint::Prepare() {
  Rigidbody* own = GetComponent<Rigidbody>();
  Rigidbody* other = connectedBody.get();
  // A constraint made with other bodies (a removed connection, a new body) is stale.
  if (constraint_ && (own != builtOwn_ || other != builtConnected_)) Drop();
  // A connected body that is gone does not turn the joint into a pin to the world.
  if (other) everConnected_ = true;
  else if (everConnected_) return;
  if (constraint_ || !world_ || !own || !own->inWorld() || own == other) return;
  if (other && !other->inWorld()) return;
  BodyProxy* ownProxy = world_->Ready(*own);
  BodyProxy* otherProxy = other ? world_->Ready(*other) : nullptr;
  if (!ownProxy || !ownProxy->body || (other && (!otherProxy || !otherProxy->body))) return;
  // Between two bodies that only code moves there is nothing to solve.
  if (ownProxy->kinematic && (!otherProxy || otherProxy->kinematic)) return;
  // Reached only once both bodies are ready, so the frame is taken from the poses at the first
  // real build and kept for later rebuilds.
  if (autoConfigureConnectedAnchor && !configured_) ConfigureConnectedFrame();

  btRigidBody& b = *ownProxy->body;
  btRigidBody& a = otherProxy ? *otherProxy->body : btTypedConstraint::getFixedBody();
  const btTransform ownWorld = ToBt(transform().TransformPoint(anchor), transform().rotation() * OwnFrameRotation());
  Vec3 cp;
  Quat cr;
  ConnectedPose(cp, cr);
  const Vec3 connectedWorldAnchor = other ? other->transform().TransformPoint(connectedAnchor) : connectedAnchor;
  const btTransform connectedWorld = ToBt(connectedWorldAnchor, glm::normalize(cr * connectedRotation));
  // Bullet's fixed body sits at the world origin, so for a joint to the world the world frame is
  // already the frame in `a`.
  const btTransform frameA = other ? ObjectBodyFrame(a).inverse() * connectedWorld : connectedWorld;
  const btTransform frameB = ObjectBodyFrame(b).inverse() * ownWorld;
  constraint_ = Make(a, b, frameA, frameB);
  if (!constraint_) return;
  // Bullet's second argument disables collisions between the linked bodies, hence the negation.
  world_->impl().world.addConstraint(constraint_.get(), !enableCollision);
  inBullet_ = true;
  builtOwn_ = own;
  builtConnected_ = other;
  // A sleeping body would not react to the new constraint until something else woke it.
  a.activate(true);
  b.activate(true);
}

}  // namespace cape
