#pragma once
// The scene's road-node path finder (one per gameplay scene): finds the way-point node nearest
// an object, and walks a number of steps along the road links from there, taking a random turn
// at each junction. Police cars start at the far end of such a walk from the player.
#include <vector>

#include "platform/data/Codecs.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class PathFinding : public Component {
  CAPE_COMPONENT(PathFinding)
public:
  NonNegativeFloat nodeDetectionRadius{0};  // metres: the first search radius around the object
  NonNegativeInt pathLength{0};             // steps walked along the links
  LayerMask nodeLayer;            // the layers of the node colliders

  // The node (or junction) nearest `_from` that can be seen from a point in front of and above
  // it; none when no node is found within the search bound or none of the nearest is visible.
  Transform* FindNode(Transform* _from);
  // Up to pathLength steps from FindNode(_target): along the next-node links when `_otherSide`,
  // along the previous-node links otherwise. Empty when no start node is found.
  std::vector<Transform*> GetPathNodes(Transform* _target, bool _otherSide);

  // The way a vehicle drives from `_from` to `_goal` keeping to the lanes in their own direction:
  // along the next-node links, and at a junction on to any of its exits (the starts of the lanes
  // leaving it) but the one straight back the way it came. It ends at the first node reached within `_reach` of the goal (or the goal
  // itself), and is the shortest such way along the links; empty when there is none.
  static std::vector<Transform*> LaneRoute(Transform* _from, Transform* _goal, float _reach);

  // The search radius doubles at most this many times (a factor of 65536) before FindNode gives
  // up, so a scene without node colliders ends its search.
  static constexpr int kMaxRadiusDoublings = 16;
  static constexpr float kProbeForward = 2;  // metres in front of the object
  static constexpr float kProbeUp = 1.5f;    // metres above it

private:
  float radius = 0;
  Ref<Transform> nearestNode;
};

}  // namespace cape
