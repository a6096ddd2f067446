#pragma once
// One way-point node of a road lane: a collider on the "Node" layer on the same object, and the
// links to the previous and the next node along the lane (either may be a junction instead).
#include "platform/data/Reflection.h"

namespace cape {

class WayPoint : public Component {
  CAPE_COMPONENT(WayPoint)
public:
  Ref<Transform> previousNode;
  Ref<Transform> nextNode;

  ~WayPoint() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace cape
