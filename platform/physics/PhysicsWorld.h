#pragma once
// The physics world of one engine, on Bullet. Each engine owns one (made by a system factory);
// colliders and bodies join the world of the engine that is current when they are enabled.
//
// Per fixed step (Engine::Frame, after every FixedUpdate):
//   1. transforms moved by code since the last step are pushed into the world: static colliders
//      and kinematic bodies follow their transforms, dynamic bodies are teleported; changed shape
//      fields and body settings are applied; pending MovePosition/MoveRotation are applied;
//      drag is applied; missing joint constraints are made (Joint.h)
//   2. one Bullet step of the fixed step (gravity (0, -9.81, 0) by default)
//   3. dynamic bodies write their poses back to their transforms; rigid body constraints are
//      enforced
//   4. trigger and collision callbacks, on the components of both objects, ordered by the
//      creation order of the two colliders (see Collider::creationId)
//
// Contact rules: two colliders of one body never touch; a body with detectCollisions false
// touches nothing; the layer collision matrix is looked up with the layers of the colliders'
// objects (for a body's solid colliders: the layer of the body's object). A collision (contact
// response and OnCollision*) needs at least one dynamic body; a trigger contact (OnTrigger*)
// needs a body (kinematic or dynamic) on at least one side. Static colliders never report to
// each other.
//
// Callbacks go to every enabled component of the collider's object and, when the collider
// belongs to a body on another object, of the body's object too. A collider that leaves the
// world (disabled, deactivated) ends its contacts: OnTriggerExit/OnCollisionExit reach the other
// side at the next callback phase; a destroyed collider ends them silently.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/LayerCollisionMatrix.h"
#include "platform/physics/Physics.h"

namespace cape {

class Joint;

class PhysicsWorld : public EngineSystem {
public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the current engine.
  static PhysicsWorld& Current();

  void FrameBegin() override;
  void FixedStep(float dt) override;

  Vec3 gravity() const;
  void setGravity(Vec3 g);
  // A dynamic body slower than `linear` m/s and `angular` rad/s for two seconds falls asleep
  // (0.05 and 0.05 by default); applies to the bodies already in the world too.
  void setSleepThresholds(float linear, float angular);

  // Starts from assets/project.json's "layerCollisions" when the project is first seen or changes.
  const LayerCollisionMatrix& layerCollisions() const;
  void IgnoreLayerCollision(int a, int b, bool ignore);

  // Pushes transforms moved by code, shape changes and new or removed colliders into Bullet.
  void SyncTransforms();

  // Puts a body's object at a world position and the body there at once, as a teleport (for
  // kinematic movers: queries right after it see the body in its new place). Cheaper than a
  // transform move followed by a query when nothing else moved in between.
  void MoveBodyNow(Rigidbody& b, Vec3 position);

  // Queries; see Physics.h for their rules.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask, bool queryTriggers);
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, bool queryTriggers);
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                  bool queryTriggers);
  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask, bool queryTriggers);
  bool CheckSphere(Vec3 centre, float radius, LayerMask mask, bool queryTriggers);
  bool CheckCapsule(Vec3 start, Vec3 end, float radius, LayerMask mask, bool queryTriggers);
  // The capsule whose end spheres of `radius` are centred at a and b, moved by `motion`: the first
  // solid collider (never a trigger) in `mask` it meets, skipping the colliders of `ignore` (the
  // mover's own body). A collider the capsule already touches or overlaps blocks it at distance 0
  // when the motion goes further into it, and is passed when the motion leads out of it, so that
  // a mover resting on a floor can walk off it. `hit.normal` faces the capsule.
  bool SweepCapsule(Vec3 a, Vec3 b, float radius, Vec3 motion, LayerMask mask, const Rigidbody* ignore,
                    RaycastHit* hit);

  // Counts for tests and tools.
  std::size_t colliderCount() const;
  std::size_t bodyCount() const;
  std::uint64_t stepCount() const;

  // ---- Used by the components --------------------------------------------------------------
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  // Joints are made before each step, after the bodies they join (see Joint.h).
  void Add(Joint& j);
  void Remove(Joint& j);
  // Brings one body up to date (attachments, shape, settings) so that an operation can act on it.
  BodyProxy* Ready(Rigidbody& b);

  struct Impl;
  Impl& impl() { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace cape
