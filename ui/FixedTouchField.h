#pragma once
// The HUD's look-around drag area: a UI image that records the pointer pressing it and, every
// frame, how far that pointer moved since the previous frame (screen pixels).
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerEvents.h"

namespace cape {

class FixedTouchField : public Component, public IPointerDownHandler, public IPointerUpHandler {
  CAPE_COMPONENT(FixedTouchField)
public:
  Vec2 TouchDist{0, 0};   // pointer movement since the previous frame; (0, 0) when not pressed
  Vec2 PointerOld{0, 0};  // pointer position at the previous frame (at the press, for the first)
  int PointerId = 0;      // the pressing pointer's id: a finger id, or -1..-3 for the mouse buttons
  bool Pressed = false;   // between pointer-down and pointer-up on the area

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void Update() override;
};

}  // namespace cape
