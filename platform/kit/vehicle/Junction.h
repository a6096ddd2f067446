#pragma once
// Where lanes meet: up to four exits, each the first way-point node of a lane leaving the
// junction (or another junction). Traffic slows down on the way in and picks an exit at random,
// never straight back the way it came when there is a choice.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class Junction : public Component {
  CAPE_COMPONENT(Junction)
public:
  int numberOfExits = 1;  // 1 to 4
  Ref<Transform> exit1, exit2, exit3, exit4;

  // Exit k (1-based), empty beyond numberOfExits.
  Transform* Exit(int k) const;
  // A random exit other than `cameFrom` when there are two or more (empty when there is none).
  Transform* ChooseExit(const Transform* cameFrom) const;
};

}  // namespace cape
