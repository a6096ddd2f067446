#pragma once
// A push button: a click (press and release on it) runs `onClick`, the calls bound in the
// scene data and then the listeners code added, while the button is interactable.
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"
#include "platform/ui/PointerEvents.h"

namespace cape {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  CAPE_COMPONENT(Button)
public:
  bool interactable = true;
  CallbackList onClick;

  // Its own flag and every canvas group above it interactable.
  bool IsInteractable() const;
  // Between a press on it and the release.
  bool isPressed() const { return pressed_; }
  // Runs onClick as a click would (when interactable). Callable from data.
  void Press();

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override { pressed_ = false; }

private:
  bool pressed_ = false;
};

}  // namespace cape
