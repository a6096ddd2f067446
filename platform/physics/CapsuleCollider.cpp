/*
 * Registers the capsule's fields and turns them, with the object's world scale, into a Bullet
 * capsule along X, Y or Z.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(CapsuleCollider) {
  b.base<Collider>();
  b.field("center", &CapsuleCollider::center);
  b.field("radius", &CapsuleCollider::radius);
  b.field("height", &CapsuleCollider::height);
  b.field("direction", &CapsuleCollider::direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vec3 s, bool, ColliderProxy&) const {
  const int axis = std::clamp(direction.value, 0, 2);
  const Vec3 a = glm::abs(s);
  const float along = a[axis];
  const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
  // With radius 0.5, height 2, direction 1 and scale (1, 3, 2), across is 2 and r is 1, leaving 6
  // - 2 = 4 straight. The floor keeps r positive for a zero radius or scale.
  const float r = std::max(std::max(radius.value, 0.0f) * across, 1e-4f);
  // Bullet's height is the straight part between the two cap centres.
  const float straight = std::max(0.0f, std::max(height.value, 0.0f) * along - 2.0f * r);
  switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
    default: return std::make_unique<btCapsuleShape>(r, straight);
  }
}

}  // namespace cape
