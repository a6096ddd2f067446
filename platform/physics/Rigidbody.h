#pragma once
// A rigid body: makes its object (and the colliders on it and on its children) move under
// gravity, forces and contacts. Units: kilograms, metres, seconds; velocities in metres per second,
// angular velocity in radians per second about world axes (a positive Y turns right, the same
// sense as a positive yaw). Torques and angular impulses are about world axes too.
//
// Settings are plain fields; changes take effect at the next physics step or query (or at once,
// when an operation below is called). A kinematic body is moved only by code: through its
// transform (a teleport) or MovePosition/MoveRotation (a move that pushes dynamic bodies on its way).
// A dynamic body whose transform is set by code is teleported there and keeps its velocity.
// Disabling the component takes the body out of the world; its colliders are then static.
#include <memory>

#include "platform/core/Component.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class PhysicsWorld;
struct BodyProxy;

// How AddForce and friends apply their vector.
enum class ForceMode {
  Force = 0,           // newtons, spread over the next step (F·dt/m)
  Impulse = 1,         // newton-seconds, applied at once (J/m)
  VelocityChange = 2,  // metres per second added at once, mass ignored
  Acceleration = 5,    // metres per second squared over the next step, mass ignored
};

// Bit flags of Rigidbody::constraints. Axes are world axes.
namespace RigidbodyConstraints {
enum : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
}

class Rigidbody : public Component {
  CAPE_COMPONENT(Rigidbody)
public:
  Rigidbody();
  ~Rigidbody() override;

  PositiveFloat mass{1};      // kilograms (values below 1e-7 count as 1e-7)
  NonNegativeFloat drag{0};   // per second: each step scales the velocity by 1 / (1 + drag·dt)
  NonNegativeFloat angularDrag{0.05f};  // per second, the same law for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  IntIn<0, 126> constraints{RigidbodyConstraints::None};  // RigidbodyConstraints bits
  IntIn<0, 2> interpolation{0};  // accepted for data compatibility; poses are not interpolated
  bool detectCollisions = true;  // false: the body's colliders make no contacts (queries still see them)
  // 0 = discrete: contacts are found where the body is after each step, so a small fast body
  // can pass through a thin wall between two steps. 1 = continuous: a step that moves the body
  // farther than its own radius sweeps a sphere of that radius along the move and stops the
  // body at the first solid surface on the way (for projectiles).
  int collisionDetectionMode = 0;

  // ---- State ---------------------------------------------------------------------------------
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vec3 w);
  // The object's world pose; setting it teleports the object (and the body) at once.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  // Centre of mass in the object's local space. By default the volume-weighted centre of the
  // body's colliders (the object's origin when it has none); setting it fixes it until
  // ResetCenterOfMass().
  Vec3 centerOfMass() const;
  void setCenterOfMass(Vec3 localPoint);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // The velocity of the body at a world point (including its spin).
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // ---- Moves ---------------------------------------------------------------------------------
  // Kinematic: moves to the pose during the next step, pushing dynamic bodies. Dynamic: a
  // teleport at the next step. The transform shows the pose after that step.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  // ---- Forces (ignored by kinematic bodies) --------------------------------------------------
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // A push away from `centre`: full strength `force` at the centre, falling linearly to zero at
  // `radius` (distance measured to the closest point of the body's collider bounds, or to its
  // centre of mass without colliders); nothing beyond `radius` (radius 0: full strength at any
  // distance). The direction runs from the centre moved down by `upwardsModifier` metres to that
  // closest point, so a positive modifier lifts. Applied at the centre of mass (no spin).
  void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // ---- Sleep ---------------------------------------------------------------------------------
  // A sleeping body stays still until touched, pushed or woken.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // True while the body is part of a physics world (enabled, on an active object).
  bool inWorld() const { return world_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  // ---- Used by the physics world -----------------------------------------------------------
  BodyProxy* proxy() const { return proxy_.get(); }

private:
  friend class PhysicsWorld;
  // Builds the Bullet body if the world has not yet (bodies are built lazily).
  BodyProxy* Ready();
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<BodyProxy> proxy_;
  Vec3 velocity_{0.0f};         // kept while the body has no Bullet body
  Vec3 angularVelocity_{0.0f};
  bool customCenterOfMass_ = false;
  Vec3 centerOfMass_{0.0f};
};

}  // namespace cape
