#pragma once
// A capsule collider: a cylinder with hemispherical ends lying along the local axis
// `direction` (0 = X, 1 = Y, 2 = Z), `height` metres from end to end (caps included; a height
// below 2·radius gives a sphere), centred at `center`. The axis scale stretches the height; the
// larger of the other two scales the radius.
#include "platform/physics/Collider.h"

namespace cape {

class CapsuleCollider : public Collider {
  CAPE_COMPONENT(CapsuleCollider)
public:
  Vec3 center{0.0f};              // local space, metres
  ShapeLength radius{0.5f};   // metres
  ShapeLength height{2.0f};   // metres, end to end
  CapsuleAxis direction{1};

  ShapeKey shapeKey() const override {
    return ShapeKey{{radius.value, height.value, static_cast<float>(direction.value)}};
  }
  Vec3 shapeCenter() const override { return center; }
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 worldScale, bool dynamicBody, ColliderProxy& proxy) const override;
};

}  // namespace cape
