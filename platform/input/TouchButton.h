#pragma once
// On-screen controls that drive the virtual-input layers (platform/input/VirtualInput.h).
//
// TouchButton holds a virtual button while pressed: the first pointer down on it presses
// `buttonName` on layer `layer`, the last pointer up (or disabling it) releases it.
// TouchAxis holds a virtual axis at `value` while pressed and sets it to 0 on release.
// A layer other than 2 means layer 1.
#include <set>
#include <string>

#include "platform/data/Reflection.h"
#include "platform/ui/PointerEvents.h"

namespace cape {

class VirtualInput;

class TouchButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
  CAPE_COMPONENT(TouchButton)
public:
  std::string buttonName = "Jump";
  int layer = 1;

  bool isPressed() const { return !pointers_.empty(); }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;

private:
  std::set<int> pointers_;
};

class TouchAxis : public Component, public IPointerDownHandler, public IPointerUpHandler {
  CAPE_COMPONENT(TouchAxis)
public:
  std::string axisName = "Horizontal";
  float value = 1;
  int layer = 1;

  bool isPressed() const { return !pointers_.empty(); }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;

private:
  std::set<int> pointers_;
};

}  // namespace cape
