/*
 * Keeps a clamped value and mirrors it in the anchors or fill amount of the linked rectangles.
 * Pointer presses and drags become a 0 to 1 position, then pass through SetNormalizedValue and
 * SetValue, so they clamp, redraw and notify just as a call from code does.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace cape {

CAPE_REGISTER(Slider) {
  b.field("fillRect", &Slider::fillRect);
  b.field("handleRect", &Slider::handleRect);
  b.field("direction", &Slider::direction);
  b.field("minValue", &Slider::minValue);
  b.field("maxValue", &Slider::maxValue);
  b.field("wholeNumbers", &Slider::wholeNumbers);
  b.field("interactable", &Slider::interactable);
  b.field("value", &Slider::value_);
  b.field("onValueChanged", &Slider::onValueChanged);
  b.op("SetValue", &Slider::SetValue);
}

float Slider::Clamped(float v) const {
  // The limits may be given in reverse. With minValue 10 and maxValue 0 the value stays within 0
  // to 10, and a value of 2 normalises to 0.8.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamped(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping, so pushing past a limit already reached does not notify. Handlers run
  // with the value and visuals already updated.
  if (value_ != before) onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(LerpUnclamped(minValue, maxValue, Clamp01(n))); }

bool Slider::IsInteractable() const { return interactable && CanvasGroup::Of(gameObject()).interactable; }

// Brings the initial value into range and shows it without running onValueChanged.
void Slider::Awake() { SetValueWithoutNotify(value_); }

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool reversed = direction == RightToLeft || direction == TopToBottom;
  const int axis = (direction == BottomToTop || direction == TopToBottom) ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    auto* img = fill->GetComponent<Image>();
    if (img && img->imageType == Image::Filled) {
      img->setFillAmount(n);
    } else {
      fill->anchorMin = Vec2(0, 0);
      fill->anchorMax = Vec2(1, 1);
      // A reversed fill grows from the far end: at n = 0.25 it spans 0.75 to 1.
      if (reversed) fill->anchorMin[axis] = 1 - n;
      else fill->anchorMax[axis] = n;
    }
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin = Vec2(0, 0);
    handle->anchorMax = Vec2(1, 1);
    // Equal anchors leave the handle's length along this axis to its sizeDelta.
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1 - n : n;
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  const GameObject* area = nullptr;
  if (handleRect && handleRect->gameObject().parent()) area = handleRect->gameObject().parent();
  else if (fillRect && fillRect->gameObject().parent()) area = fillRect->gameObject().parent();
  else area = &gameObject();
  const Rect r = SpaceOf(*area).ScreenRect();
  const int axis = (direction == BottomToTop || direction == TopToBottom) ? 1 : 0;
  // An area without extent has no position to read and would divide by zero, so the value is kept.
  if (r.size[axis] <= 0) return;
  // For an area from 100 to 300 pixels, a pointer at 150 gives 0.25, or 0.75 when reversed.
  float n = Clamp01((screen[axis] - r.min[axis]) / r.size[axis]);
  if (direction == RightToLeft || direction == TopToBottom) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace cape
