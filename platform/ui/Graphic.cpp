/*
 * Finds a graphic's RectTransform and works out its drawn colour, folding the canvas groups anew
 * on each call.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace cape {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::EffectiveColor() const {
  Color c = color;
  c.a *= CanvasGroup::Of(gameObject()).alpha;
  return c;
}

}  // namespace cape
