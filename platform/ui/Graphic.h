#pragma once
// The base of everything the UI draws (Image, RawImage, Text): a colour and whether it catches
// the pointer. Only graphics catch the pointer; an object without one is transparent to it.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class RectTransform;

class Graphic : public Component {
public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;  // catches the pointer for itself and the objects above it

  RectTransform* rectTransform() const;
  // The colour as drawn: `color` with its alpha times the canvas groups' alphas above.
  Color EffectiveColor() const;

protected:
  // Registers the fields of Graphic for a derived type (before its own).
  template <class T> static void ReflectGraphic(TypeBuilder<T>& b) {
    b.field("color", static_cast<Color T::*>(&Graphic::color));
    b.field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
  }
};

}  // namespace cape
