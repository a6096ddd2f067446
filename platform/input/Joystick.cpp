/*
 * Turns the drag of one pointer over a rectangle into a two-axis value. OnPointerDown claims the
 * pointer and OnDrag computes input_ and moves the handle, until Release clears all three.
 * Snapping is applied only on reading, so input_ keeps the unsnapped value.
 */
#include "platform/input/Joystick.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(Joystick) {
  b.field("handleRange", &Joystick::handleRange);
  b.field("deadZone", &Joystick::deadZone);
  b.field("axisOptions", &Joystick::axisOptions);
  b.field("snapX", &Joystick::snapX);
  b.field("snapY", &Joystick::snapY);
  b.field("handle", &Joystick::handle);
  b.state("input", &Joystick::input_);
  b.state("pointerId", &Joystick::pointerId_);
}

float Joystick::Snap(float v, bool horizontal) const {
  // Besides giving 0 at rest, this keeps the division below from a zero length, since a nonzero v
  // means input_ is nonzero.
  if (v == 0) return 0;
  const float sign = v > 0 ? 1.0f : -1.0f;
  if (axisOptions != Both) return sign;
  // The angle of the direction from straight up, 0..180 degrees.
  const float angle = std::acos(Clamp(input_.y / std::hypot(input_.x, input_.y), -1, 1)) * Rad2Deg;
  // An input of (0.2, 0.9) lies about 12.5 degrees from up, so horizontal reads 0 and vertical 1;
  // (0.6, 0.8) lies at about 37, so both read 1.
  if (horizontal) return (angle < 22.5f || angle > 157.5f) ? 0 : sign;
  return (angle > 67.5f && angle < 112.5f) ? 0 : sign;
}

float Joystick::Horizontal() const { return snapX ? Snap(input_.x, true) : input_.x; }
float Joystick::Vertical() const { return snapY ? Snap(input_.y, false) : input_.y; }

void Joystick::OnPointerDown(const PointerEventData& e) {
  if (pointerId_ != kNoPointer && pointerId_ != e.pointerId) return;
  pointerId_ = e.pointerId;
  // A press counts as a first drag, so the value is set before the pointer moves.
  OnDrag(e);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const UiSpace space = rt->GetSpace();
  const Rect screen = space.ScreenRect();
  const Vec2 radius = screen.size * 0.5f;  // pixels
  const float range = handleRange > 0 ? handleRange : 1.0f;
  if (radius.x <= 0 || radius.y <= 0) return;
  Vec2 v = (e.position - screen.center()) / (radius * range);
  if (axisOptions == HorizontalOnly) v.y = 0;
  else if (axisOptions == VerticalOnly) v.x = 0;
  // Measured after the unused axis is zeroed, so sideways movement cannot lift a single-axis stick
  // out of its dead zone.
  const float m = std::hypot(v.x, v.y);
  if (m <= deadZone) v = Vec2(0, 0);
  else if (m > 1) v /= m;
  input_ = v;
  if (RectTransform* h = handle.get()) h->anchoredPosition = v * (space.rect.size * 0.5f) * range;
}

void Joystick::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId == pointerId_) Release();
}

void Joystick::Release() {
  pointerId_ = kNoPointer;
  input_ = Vec2(0, 0);
  if (RectTransform* h = handle.get()) h->anchoredPosition = Vec2(0, 0);
}

}  // namespace cape
