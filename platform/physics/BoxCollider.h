#pragma once
// A box collider: `size` metres along the object's local axes, centred at `center`.
#include "platform/physics/Collider.h"

namespace cape {

class BoxCollider : public Collider {
  CAPE_COMPONENT(BoxCollider)
public:
  Vec3 center{0.0f};               // local space, metres
  NonNegativeVec3 size{1, 1, 1};   // local space, metres

  ShapeKey shapeKey() const override;
  Vec3 shapeCenter() const override { return center; }
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 worldScale, bool dynamicBody, ColliderProxy& proxy) const override;
};

}  // namespace cape
