#pragma once
// A sphere collider of `radius` metres around `center`. Under a non-uniform scale the largest
// axis scale applies.
#include "platform/physics/Collider.h"

namespace cape {

class SphereCollider : public Collider {
  CAPE_COMPONENT(SphereCollider)
public:
  Vec3 center{0.0f};             // local space, metres
  ShapeLength radius{0.5f};  // metres

  ShapeKey shapeKey() const override { return ShapeKey{{radius.value}}; }
  Vec3 shapeCenter() const override { return center; }
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 worldScale, bool dynamicBody, ColliderProxy& proxy) const override;
};

}  // namespace cape
