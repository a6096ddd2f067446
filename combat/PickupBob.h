#pragma once
// Lets a pickup's marker float: a sine of `height` metres up and down around its local
// position at start, one cycle every `period` seconds of game time.
#include "platform/data/Reflection.h"

namespace cape {

class PickupBob : public Component {
  CAPE_COMPONENT(PickupBob)
public:
  Ref<Transform> target;  // the transform to move
  float height = 0;       // metres above and below the rest position
  float period = 1;       // seconds per cycle

  void Start() override;
  void Update() override;

private:
  Vec3 restPosition{0.0f};  // local position at start
  float phase = 0;          // seconds into the current cycle
};

}  // namespace cape
