#include "platform/physics/BoxCollider.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(BoxCollider) {
  b.base<Collider>();
  b.field("center", &BoxCollider::center);
  b.field("size", &BoxCollider::size);
}

ShapeKey BoxCollider::shapeKey() const { return ShapeKey{{size.x, size.y, size.z}}; }

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vec3 worldScale, bool, ColliderProxy&) const {
  const Vec3 half = glm::max(glm::abs(Vec3(size) * worldScale) * 0.5f, Vec3(1e-4f));
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps the margin inside the box; thin boxes need a thinner one.
  box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
  return box;
}

}  // namespace cape
