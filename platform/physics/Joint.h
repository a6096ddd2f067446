#pragma once
// The base of the joints: a Bullet constraint between the Rigidbody on this object and
// `connectedBody` (or a fixed point in the world when that is empty).
//
// The joint frame sits at `anchor` (this object's local space, metres before scale) with its
// first axis along `axis` and its second along `secondaryAxis` (made perpendicular to `axis`;
// the third is their cross product). In the connected body's object the same frame is kept as
// `connectedAnchor` and `connectedRotation`: with `autoConfigureConnectedAnchor` they are taken
// from the poses of the two objects when the joint is first built (or when
// ConfigureConnectedFrame() is called), so the limits are measured from that pose.
//
// Angles are degrees. An angle of this body "about an axis" is the rotation AngleAxis(angle,
// axis) of this body relative to the connected one, so a positive angle about +Y turns right.
//
// The constraint is made at the physics step after the joint and both bodies are in the world,
// and made again whenever Bullet rebuilds one of the bodies (a kinematic switch, a changed
// collider): it acts only while at least one of the two bodies is dynamic. A joint whose
// connected body was destroyed (or cleared) holds nothing: it never turns into a pin.
#include <memory>

#include "platform/core/Component.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace cape {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
  CAPE_COMPONENT(Joint)
public:
  Joint();
  ~Joint() override;

  Ref<Rigidbody> connectedBody;        // empty: the joint holds this body to the world
  Vec3 anchor{0.0f};                   // this object's local space, metres
  Vec3 axis{1, 0, 0};                  // this object's local space (twist or hinge axis)
  Vec3 secondaryAxis{0, 1, 0};         // this object's local space
  bool autoConfigureConnectedAnchor = true;
  Vec3 connectedAnchor{0.0f};          // the connected object's local space (world without a body)
  Quat connectedRotation{1, 0, 0, 0};  // the joint frame's rotation in the connected object
  bool enableCollision = false;        // whether the two joined bodies may touch each other

  // Takes the connected frame from the objects' current poses (what auto-configuration does
  // at the first build); the joint is rebuilt at the next step.
  void ConfigureConnectedFrame();
  // True while the Bullet constraint is part of the world (for tests and tools).
  bool active() const { return inBullet_; }
  // The angle (degrees) of this body about `axis` relative to the connected frame, measured from
  // the current poses: a hinge's angle, a cone-twist joint's twist.
  float CurrentTwist() const;
  // The angle (degrees) between `axis` and the connected frame's first axis: a cone-twist
  // joint's swing.
  float CurrentSwing() const;

  void OnEnable() override;
  void OnDisable() override;

  // ---- Used by the physics world -----------------------------------------------------------
  // Drops the constraint when `body` (one of the joint's bodies) leaves Bullet.
  void BodyGone(const Rigidbody& body);
  // Makes the constraint if it is missing and both bodies are ready; before every step.
  void Prepare();
  // Drops the constraint and forgets the world.
  void Detach();

protected:
  // Builds the Bullet constraint from the two bodies and the joint frames in their Bullet
  // body frames (`a`: the connected side, possibly Bullet's fixed body; `b`: this body).
  virtual std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                  const btTransform& frameB) const = 0;
  // The joint frame's rotation in this object (from axis and secondaryAxis).
  Quat OwnFrameRotation() const;
  // Degrees clamped to [lo, hi], in radians (limits set by code are not range-checked).
  static float Radians(float degrees, float lo, float hi) { return Clamp(degrees, lo, hi) * Deg2Rad; }

private:
  void Drop();
  // The connected object's world pose (identity for the world).
  void ConnectedPose(Vec3& position, Quat& rotation) const;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btTypedConstraint> constraint_;
  bool inBullet_ = false;
  bool configured_ = false;  // the connected frame has been taken
  bool everConnected_ = false;  // a connected body was seen (once gone, nothing is held)
  Rigidbody* builtOwn_ = nullptr;  // the bodies the constraint was made with
  Rigidbody* builtConnected_ = nullptr;
};

}  // namespace cape
