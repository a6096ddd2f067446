#include "ai/PathFinding.h"

#include <algorithm>
#include <map>
#include <queue>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/data/AssetDatabase.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/Physics.h"

namespace cape {

CAPE_REGISTER(PathFinding) {
  b.field("nodeDetectionRadius", &PathFinding::nodeDetectionRadius);
  b.field("pathLength", &PathFinding::pathLength);
  b.field("nodeLayer", &PathFinding::nodeLayer);
  b.state("radius", &PathFinding::radius);
  b.state("nearestNode", &PathFinding::nearestNode);
}

namespace {
bool IsJunction(const Transform* t) { return t && t->gameObject().GetComponent<Junction>(); }

// The layer of the road nodes; -1 when the project has none.
int NodeLayer() {
  AssetDatabase* db = Engine::Current().GetSystem<AssetDatabase>();
  return db ? db->project().NameToLayer("Node") : -1;
}

// Some exit of `j` (of `exits`) is set and is not `came`.
bool HasWayOn(const Junction& j, int exits, const Transform* came) {
  for (int k = 1; k <= exits; ++k)
    if (j.Exit(k) && j.Exit(k) != came) return true;
  return false;
}
}  // namespace

Transform* PathFinding::FindNode(Transform* _from) {
  if (!_from) return nullptr;
  radius = nodeDetectionRadius;
  std::vector<Collider*> found = Physics::OverlapSphere(_from->position(), radius, nodeLayer);
  for (int doublings = 0; found.empty() && doublings < kMaxRadiusDoublings; ++doublings) {
    radius *= 2;
    found = Physics::OverlapSphere(_from->position(), radius, nodeLayer);
  }
  const Vec3 probe = _from->position() + _from->forward() * kProbeForward + Vec3(0, kProbeUp, 0);
  const int nodeLayerIndex = NodeLayer();
  for (Collider* candidate : found) {
    // The node colliders are triggers: the sight line has to see triggers to reach them.
    RaycastHit hit;
    if (!Physics::Linecast(probe, candidate->transform().position(), hit, Physics::DefaultRaycastLayers, true)) continue;
    if (hit.collider && hit.collider->gameObject().layer == nodeLayerIndex) return &candidate->transform();
  }
  return nullptr;
}

std::vector<Transform*> PathFinding::GetPathNodes(Transform* _target, bool _otherSide) {
  Transform* way = FindNode(_target);
  nearestNode = way;
  std::vector<Transform*> path;
  bool forward = _otherSide;
  auto contains = [&](const Transform* t) { return std::find(path.begin(), path.end(), t) != path.end(); };
  for (int step = 0; step < pathLength; ++step) {
    if (!way) break;
    GameObject& node = way->gameObject();
    if (const WayPoint* w = node.GetComponent<WayPoint>()) {
      if (!contains(way)) path.push_back(way);
      way = forward ? w->nextNode.get() : w->previousNode.get();
    } else if (const Junction* j = node.GetComponent<Junction>()) {
      const Transform* came = path.empty() ? nullptr : path.back();
      path.push_back(way);
      const int exits = std::clamp(j->numberOfExits, 1, 4);
      // With a choice, never a missing exit and never straight back the way it came; a junction
      // whose every exit leads back (broken road data) ends the walk instead of drawing for ever.
      if (exits > 1 && !HasWayOn(*j, exits, came)) break;
      Transform* exit = j->Exit(Random::Current().RangeInclusive(1, exits));
      while (exits > 1 && (!exit || exit == came)) exit = j->Exit(Random::Current().RangeInclusive(1, exits));
      if (!exit) break;
      path.push_back(exit);
      way = exit;
      if (const WayPoint* e = exit->gameObject().GetComponent<WayPoint>()) {
        // Leave the junction: along the lane whose far end is not this side's junction.
        forward = _otherSide ? !IsJunction(e->nextNode.get()) : IsJunction(e->previousNode.get());
      }
    }
  }
  return path;
}

std::vector<Transform*> PathFinding::LaneRoute(Transform* _from, Transform* _goal, float _reach) {
  if (!_from || !_goal) return {};
  const Vec3 goal = _goal->position();
  auto arrived = [&](const Transform* t) { return t == _goal || Distance(t->position(), goal) <= _reach; };
  auto flat = [](Vec3 v) {
    v.y = 0;
    return Magnitude(v) > 1e-3f ? Normalized(v) : Vec3(0.0f);
  };
  // The way a lane runs at one of its nodes.
  auto heading = [&](const Transform& t) {
    const WayPoint* w = t.gameObject().GetComponent<WayPoint>();
    if (!w) return Vec3(0.0f);
    if (const Transform* n = w->nextNode.get()) return flat(n->position() - t.position());
    if (const Transform* p = w->previousNode.get()) return flat(t.position() - p->position());
    return Vec3(0.0f);
  };
  // The ways on from a node in the lanes' own direction: the lane's next node, or over the
  // junction it leads into to each exit but the one straight back (a turn on the spot at the
  // crossing, which a car cannot drive). Each step lists the junction it crosses, if any.
  struct Step {
    Transform* to;
    Transform* via;
  };
  auto exitsOf = [](const Junction& j) {
    std::vector<Transform*> out;
    for (int k = 1; k <= std::clamp(j.numberOfExits, 0, 4); ++k)
      if (Transform* e = j.Exit(k)) out.push_back(e);
    return out;
  };
  auto onwards = [&](Transform* t) {
    std::vector<Step> out;
    if (const WayPoint* w = t->gameObject().GetComponent<WayPoint>()) {
      Transform* n = w->nextNode.get();
      if (!n) return out;
      const Junction* j = n->gameObject().GetComponent<Junction>();
      if (!j) {
        out.push_back({n, nullptr});
        return out;
      }
      const Vec3 arriving = heading(*t);
      for (Transform* e : exitsOf(*j))
        if (Dot(arriving, heading(*e)) > -0.7071f || e->gameObject().GetComponent<Junction>()) out.push_back({e, n});
    } else if (const Junction* j = t->gameObject().GetComponent<Junction>()) {
      for (Transform* e : exitsOf(*j)) out.push_back({e, nullptr});
    }
    return out;
  };
  // Shortest way along the links (the city holds some hundreds of nodes).
  std::map<Transform*, float> cost{{_from, 0.0f}};
  std::map<Transform*, Step> cameFrom;  // to -> {from, the junction crossed}
  using Entry = std::pair<float, Transform*>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  open.push({0.0f, _from});
  Transform* reached = nullptr;
  while (!open.empty()) {
    auto [c, t] = open.top();
    open.pop();
    if (c > cost[t]) continue;
    if (arrived(t)) {
      reached = t;
      break;
    }
    for (Step step : onwards(t)) {
      // A junction that is itself the goal (the hero stands on the crossing) ends the way there.
      if (step.via && arrived(step.via)) step = {step.via, nullptr};
      const float next = c + Distance(t->position(), step.to->position());
      auto it = cost.find(step.to);
      if (it != cost.end() && it->second <= next) continue;
      cost[step.to] = next;
      cameFrom[step.to] = {t, step.via};
      open.push({next, step.to});
    }
  }
  std::vector<Transform*> route;
  for (Transform* t = reached; t;) {
    route.push_back(t);
    if (t == _from) break;
    const Step back = cameFrom[t];
    if (back.via) route.push_back(back.via);
    t = back.to;
  }
  std::reverse(route.begin(), route.end());
  return route;
}

}  // namespace cape
