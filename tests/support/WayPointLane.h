#pragma once
// A lane of way-point nodes for the traffic and police tests: a trigger ball on `layer` at each
// point, each node linked to the next (`loop`: the last back to the first) and to the one before.
#include <string>
#include <vector>

#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

inline std::vector<GameObject*> WayPointLane(SceneTestContext& world, const std::vector<Vec3>& points, int layer, bool loop = false,
                                             const std::string& namePrefix = "Node") {
  std::vector<GameObject*> nodes;
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject* n = world.Spawn(namePrefix + std::to_string(i));
    n->layer = layer;
    n->transform().setPosition(points[i]);
    auto* s = n->AddComponent<SphereCollider>();
    s->radius = 0.5f;
    s->isTrigger = true;
    n->AddComponent<WayPoint>();
    nodes.push_back(n);
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    auto* w = nodes[i]->GetComponent<WayPoint>();
    if (i + 1 < nodes.size()) w->nextNode = &nodes[i + 1]->transform();
    else if (loop) w->nextNode = &nodes[0]->transform();
    if (i > 0) w->previousNode = &nodes[i - 1]->transform();
  }
  return nodes;
}

// `count` points `step` metres apart along +Z from `from`.
inline std::vector<Vec3> PointsAlongZ(int count, float step, Vec3 from = Vec3(0.0f)) {
  std::vector<Vec3> out;
  for (int i = 0; i < count; ++i) out.push_back(from + Vec3(0, 0, step * static_cast<float>(i)));
  return out;
}

}  // namespace cape::test
