#pragma once
// The base of every collider. A collider on an object with an enabled Rigidbody, or on a child
// of one (down to the next object with its own Rigidbody), is part of that body and moves with
// it; any other collider is static and follows its transform when code moves it. A trigger
// collider (`isTrigger`) takes part in no contact response: it reports OnTriggerEnter/Stay/Exit
// and is seen by queries that ask for triggers.
//
// Shape fields (centre, size, radius, ...) may be changed at run time; the world rebuilds the
// shape when it next syncs: before the next physics step at the latest, and before a query
// once the collider's own object has moved. `isTrigger` and the object's layer are read live by
// queries.
// Disabling the component or deactivating its object takes the collider out of the world;
// enabling it puts it back.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/physics/ShapeFields.h"

class btCollisionShape;

namespace cape {

class Rigidbody;
class PhysicsWorld;
struct ColliderProxy;

// The shape-defining values of a collider; a change of any of them rebuilds the shape.
struct ShapeKey {
  std::array<float, 8> v{};
  bool operator==(const ShapeKey&) const = default;
};

class Collider : public Component {
  CAPE_COMPONENT(Collider)
public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  // Surface material. The two colliders of a contact average their values.
  NonNegativeFloat friction{0.6f};  // 0 = ice; Coulomb friction coefficient
  UnitFraction bounciness{0.0f};  // 0 = no bounce, 1 = elastic

  // The Rigidbody this collider belongs to (on its object or a parent), or nullptr when static.
  // Resolved by the world; nullptr while the collider is not in a world.
  Rigidbody* attachedRigidbody() const;
  // The world-space box around the shape; empty (zero size at the object's position) while the
  // collider is not in the world.
  Bounds bounds() const;
  // The point of `bounds()` closest to `point`.
  Vec3 ClosestPointOnBounds(Vec3 point) const { return bounds().ClosestPoint(point); }
  // True while the collider is part of a physics world (enabled, on an active object).
  bool inWorld() const { return world_ != nullptr; }
  // Creation order, unique within the process: ties in query results and callback order use it.
  std::uint64_t creationId() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;

  // ---- Used by the physics world -----------------------------------------------------------
  // The values the shape is built from (centre excluded).
  virtual ShapeKey shapeKey() const = 0;
  // The shape's centre in the object's local space (metres, before the object's scale).
  virtual Vec3 shapeCenter() const = 0;
  // Builds the shape for the object's world scale, centred at the origin. `dynamicBody`: the
  // shape will move with a dynamic body (a concave mesh is then replaced by its convex hull).
  virtual std::unique_ptr<btCollisionShape> BuildShape(Vec3 worldScale, bool dynamicBody, ColliderProxy& proxy) const = 0;
  ColliderProxy* proxy() const { return proxy_.get(); }

private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<ColliderProxy> proxy_;
  std::uint64_t id_;
};

}  // namespace cape
