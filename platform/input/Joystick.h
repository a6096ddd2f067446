#pragma once
// The on-screen joystick: a UI element (its own RectTransform is the background) that a
// pointer presses and drags. Its value is the pointer's offset from the centre of its
// rectangle divided by (radius × handleRange), per axis (radius = half the rectangle's size,
// so an oval joystick reads 1 at each edge); with axisOptions one axis is then zeroed; a value
// of magnitude up to deadZone reads 0, and one beyond 1 is scaled back onto the unit circle.
// With snapX / snapY the axis reads -1, 0 or 1: for both axes by the 45-degree sectors of
// the direction, for a single axis by its sign. Releasing (or disabling) returns it to 0.
//
// The handle (optional) is moved to value × radius × handleRange inside the background.
// One pointer at a time: other pointers on the joystick are ignored until it is released.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace cape {

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
  CAPE_COMPONENT(Joystick)
public:
  enum AxisOptions { Both = 0, HorizontalOnly = 1, VerticalOnly = 2 };

  NonNegativeFloat handleRange{1};  // fraction of the radius the handle travels (and that reads 1)
  UnitFraction deadZone{0};  // magnitude 0..1 below which the value is 0
  IntIn<Both, VerticalOnly> axisOptions{Both};
  bool snapX = false;
  bool snapY = false;
  Ref<RectTransform> handle;

  float Horizontal() const;
  float Vertical() const;
  Vec2 Direction() const { return Vec2(Horizontal(), Vertical()); }
  bool isPressed() const { return pointerId_ != kNoPointer; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override { Release(); }

private:
  static constexpr int kNoPointer = -1000000;
  float Snap(float v, bool horizontal) const;
  void Release();
  Vec2 input_{0, 0};
  int pointerId_ = kNoPointer;
};

}  // namespace cape
