#pragma once
// The flashing light bar on an emergency vehicle's roof: the two halves (each an object with
// its lamp mesh and light) take turns, `interval` seconds each, for as long as the bar is on.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class LightBar : public Component {
  CAPE_COMPONENT(LightBar)
public:
  Ref<GameObject> left;   // lit first
  Ref<GameObject> right;
  PositiveFloat interval{0.25f};  // seconds each half stays lit

  void OnEnable() override;
  void Update() override;

private:
  void Show();
  float phase = 0;       // seconds into the current half
  bool leftLit = true;
};

}  // namespace cape
