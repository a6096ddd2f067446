/*
 * Clicks and the "Press" op share one path, which tests interactability at the moment of the call;
 * the held flag feeds only the tint here.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace cape {

CAPE_REGISTER(Button) {
  b.field("interactable", &Button::interactable);
  b.field("onClick", &Button::onClick);
  b.field("pressedColor", &Button::pressedColor);
  b.field("disabledColor", &Button::disabledColor);
  b.field("isDefault", &Button::isDefault);
  b.field("isCancel", &Button::isCancel);
  b.state("pressed", &Button::pressed_);
  b.state("focused", &Button::focused_);
  b.op("Press", &Button::Press);
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::Of(gameObject()).interactable; }

Color Button::CurrentTint() const {
  // Tested first because a button disabled while held still has pressed_ set.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : Color{1, 1, 1, 1};
}

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }
// Cleared without a test, so a button disabled during the hold does not stay pressed.
void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace cape
