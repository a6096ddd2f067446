#pragma once
// A push button: a click (press and release on it) runs `onClick`, the calls bound in the
// scene data and then the listeners code added, while the button is interactable. The image on
// the button's own object is drawn tinted while it is held down and while it is not interactable.
//
// Keys (platform/ui/UiNavigation.h): in a panel that is up, Enter presses the focused button;
// focus starts on the panel's `isDefault` button and a cancel key (Escape, Backspace, the pad's
// east button) presses its `isCancel` button. A focused button is drawn with a ring.
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"
#include "platform/ui/PointerEvents.h"

namespace cape {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  CAPE_COMPONENT(Button)
public:
  bool interactable = true;
  CallbackList onClick;
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};   // tint of the image while held down
  Color disabledColor{0.55f, 0.55f, 0.55f, 0.6f};  // tint while not interactable
  bool isDefault = false;  // the panel's main button: focused first, so Enter presses it
  bool isCancel = false;   // the panel's back or close button: pressed by a cancel key

  // The tint its image is drawn with now: white, or one of the two above.
  Color CurrentTint() const;

  // Its own flag and every canvas group above it interactable.
  bool IsInteractable() const;
  // Between a press on it and the release.
  bool isPressed() const { return pressed_; }
  // Runs onClick as a click would (when interactable). Callable from data.
  void Press();
  // Keyboard focus (set by the panel navigation).
  bool focused() const { return focused_; }
  void SetFocused(bool value) { focused_ = value; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override {
    pressed_ = false;
    focused_ = false;
  }

private:
  bool pressed_ = false;
  bool focused_ = false;
};

}  // namespace cape
