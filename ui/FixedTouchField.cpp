#include "ui/FixedTouchField.h"

#include "platform/input/Input.h"

namespace cape {

CAPE_REGISTER(FixedTouchField) {
  b.field("TouchDist", &FixedTouchField::TouchDist);
  b.field("PointerOld", &FixedTouchField::PointerOld);
  b.field("PointerId", &FixedTouchField::PointerId);
  b.field("Pressed", &FixedTouchField::Pressed);
}

void FixedTouchField::OnPointerDown(const PointerEventData& e) {
  Pressed = true;
  PointerId = e.pointerId;
  PointerOld = e.position;
}

void FixedTouchField::OnPointerUp(const PointerEventData&) { Pressed = false; }

void FixedTouchField::Update() {
  if (!Pressed) {
    TouchDist = Vec2(0, 0);
    return;
  }
  // The pointer id is used as an index of the current touch list; a mouse (negative id) or an
  // id beyond the list falls back to the mouse position.
  Vec2 p;
  if (PointerId >= 0 && PointerId < Input::touchCount()) p = Input::GetTouch(PointerId).position;
  else p = Input::mousePosition();
  TouchDist = p - PointerOld;
  PointerOld = p;
}

}  // namespace cape
