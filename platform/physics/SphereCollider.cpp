/*
 * Builds a Bullet sphere from the radius and the world scale, and registers the collider's fields.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(SphereCollider) {
  b.base<Collider>();
  b.field("center", &SphereCollider::center);
  b.field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vec3 s, bool, ColliderProxy&) const {
  // Mirrored axes count by size: scale (-2, 1, 1) with radius 0.5 gives 1.
  const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return std::make_unique<btSphereShape>(std::max(radius.value * scale, 1e-4f));
}

}  // namespace cape
