#include "ui/FixedTouchField.h"

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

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
  // The pressing pointer: the mouse for the mouse's own ids, otherwise the touch whose finger id
  // matches (its index in the list changes as other fingers lift). A pointer that is no longer
  // there (a finger lifted this frame, a scripted click) stands still.
  Vec2 p = PointerOld;
  if (PointerId <= EventSystem::kMousePointer && PointerId > EventSystem::kMousePointer - Input::kMouseButtons) {
    p = Input::mousePosition();
  } else {
    for (const Touch& t : Input::touches())
      if (t.fingerId == PointerId) {
        p = t.position;
        break;
      }
  }
  TouchDist = p - PointerOld;
  PointerOld = p;
}

}  // namespace cape
