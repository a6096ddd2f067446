#pragma once
// A UI subtree that fades in each time it is shown: the canvas group on the same object goes
// from transparent to its full alpha over `seconds` of real time, so pages opened while the
// game is frozen (time scale 0) fade in too. The pointer reaches the subtree from the start.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class CanvasGroup;

class FadeIn : public Component {
  CAPE_COMPONENT(FadeIn)
public:
  NonNegativeFloat seconds{0.2f};  // 0: shown at once

  void OnEnable() override;
  void Update() override;

private:
  CanvasGroup* Group();
  float elapsed_ = 0;
};

}  // namespace cape
