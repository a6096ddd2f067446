#pragma once
// A value between minValue and maxValue shown as a fill (and a handle), which the pointer can
// set when the slider is interactable. Setting the value clamps it (and rounds it with
// wholeNumbers) and, when it changes, runs onValueChanged.
//
// The fill: when fillRect has an Image of type Filled its fillAmount follows the normalised
// value; otherwise fillRect's anchors stretch from the start to the value along the direction.
// The handle's anchors sit at the value. The pointer maps onto the rectangle of the handle's
// parent (else the fill's parent, else the slider's own).
#include "platform/data/CallbackList.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace cape {

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
  CAPE_COMPONENT(Slider)
public:
  enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  IntIn<LeftToRight, TopToBottom> direction{LeftToRight};
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  CallbackList onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // (value - min) / (max - min), 0 when min == max.
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  bool IsInteractable() const;

  void Awake() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

private:
  float Clamped(float v) const;
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);
  float value_ = 0;
};

}  // namespace cape
