/*
 * Keeps one shared list of enabled obstacles, filled and emptied as they are switched on and off,
 * and reduces each shape to a world centre and a ground circle.
 */
#include "platform/kit/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(NavMeshObstacle) {
  b.field("shape", &NavMeshObstacle::shape);
  b.field("center", &NavMeshObstacle::center);
  b.field("radius", &NavMeshObstacle::radius);
  b.field("size", &NavMeshObstacle::size);
  b.field("carving", &NavMeshObstacle::carving);
}

namespace {
// Built on first use, so it does not depend on the order of static initialisation.
std::vector<NavMeshObstacle*>& Live() {
  static std::vector<NavMeshObstacle*> live;
  return live;
}
}  // namespace

const std::vector<NavMeshObstacle*>& NavMeshObstacle::All() { return Live(); }

void NavMeshObstacle::OnEnable() {
  auto& live = Live();
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void NavMeshObstacle::OnDisable() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Vec3 NavMeshObstacle::WorldCenter() const { return transform().TransformPoint(center); }

float NavMeshObstacle::FootprintRadius() const {
  const Vec3 s = transform().lossyScale();
  // The circle through the box's corners: 3 by 4 metres at scale 1 gives 2.5.
  if (shape == Box) return 0.5f * std::hypot(size.x * std::abs(s.x), size.z * std::abs(s.z));
  return radius * std::max(std::abs(s.x), std::abs(s.z));
}

}  // namespace cape
