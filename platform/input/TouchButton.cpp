/*
 * Lets on-screen elements press virtual buttons and hold virtual axes. Each control keeps the set
 * of pointers pressing it, and the layer is released only when that set becomes empty.
 */
#include "platform/input/TouchButton.h"

#include "platform/input/VirtualInput.h"

namespace cape {

CAPE_REGISTER(TouchButton) {
  b.field("buttonName", &TouchButton::buttonName);
  b.field("layer", &TouchButton::layer);
  b.stateFn("pressed", [](const TouchButton& t) { return t.isPressed(); });
}

CAPE_REGISTER(TouchAxis) {
  b.field("axisName", &TouchAxis::axisName);
  b.field("value", &TouchAxis::value);
  b.field("layer", &TouchAxis::layer);
  b.stateFn("pressed", [](const TouchAxis& t) { return t.isPressed(); });
}

namespace {
VirtualInput& LayerOf(int layer) { return VirtualInput::Layer(layer == 2 ? 2 : 1); }
}  // namespace

void TouchButton::OnPointerDown(const PointerEventData& e) {
  // Read before the insert, so a second finger does not press the button again.
  const bool first = pointers_.empty();
  pointers_.insert(e.pointerId);
  if (first) LayerOf(layer).SetButtonDown(buttonName);
}

void TouchButton::OnPointerUp(const PointerEventData& e) {
  // Ignores a pointer that never pressed here, and with two fingers down lifting one changes
  // nothing.
  if (!pointers_.erase(e.pointerId) || !pointers_.empty()) return;
  LayerOf(layer).SetButtonUp(buttonName);
}

void TouchButton::OnDisable() {
  // Without a held pointer no release is sent, so disabling an idle control leaves the layer
  // alone.
  if (pointers_.empty()) return;
  pointers_.clear();
  LayerOf(layer).SetButtonUp(buttonName);
}

void TouchAxis::OnPointerDown(const PointerEventData& e) {
  pointers_.insert(e.pointerId);
  LayerOf(layer).SetAxis(axisName, value);
}

void TouchAxis::OnPointerUp(const PointerEventData& e) {
  if (!pointers_.erase(e.pointerId) || !pointers_.empty()) return;
  LayerOf(layer).SetAxisZero(axisName);
}

void TouchAxis::OnDisable() {
  if (pointers_.empty()) return;
  pointers_.clear();
  LayerOf(layer).SetAxisZero(axisName);
}

}  // namespace cape
