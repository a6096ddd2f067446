#include "player/CapsuleRoom.h"

#include <algorithm>

namespace cape {

bool CapsuleRoom::Free(const CapsuleCollider& cap, Vec3 position, Quat rotation, Vec3 center, int direction,
                       LayerMask solids) {
  const float radius = std::max(0.01f, static_cast<float>(cap.radius) - kContactSlack);
  // The centres of the two end spheres, half the height less a radius from the middle.
  const float half = std::max(0.0f, static_cast<float>(cap.height) * 0.5f - static_cast<float>(cap.radius));
  Vec3 axis(0.0f);
  axis[std::clamp(direction, 0, 2)] = 1;
  const Vec3 middle = position + Rotate(rotation, center);
  const Vec3 along = Rotate(rotation, axis) * half;
  // The body's own layer is left out, so its own capsule never takes the room.
  LayerMask others = solids;
  const int own = cap.gameObject().layer;
  if (own >= 0 && own < 32) others.value &= ~static_cast<std::int32_t>(1u << own);
  return !Physics::CheckCapsule(middle - along, middle + along, radius, others);
}

}  // namespace cape
