#pragma once
// A picture on the UI: a sprite (one of the built-in looks of UiPainter.h by name; empty: a
// plain rectangle of `color`), drawn whole or filled in part. Panels are Images.
#include <string>

#include "platform/ui/Graphic.h"

namespace cape {

class Image : public Graphic {
  CAPE_COMPONENT(Image)
public:
  enum Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  // fillOrigin per method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial
  // methods 0 bottom, 1 right, 2 top, 3 left (Radial180/90 use the first two/four).

  std::string sprite;
  IntIn<Simple, Filled> imageType{Simple};  // "type" in data
  IntIn<Horizontal, Radial360> fillMethod{Radial360};
  IntIn<0, 3> fillOrigin{0};
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The filled part 0..1 (only drawn as such when type is Filled); set values are clamped.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float v);

  void Awake() override;

private:
  float fillAmount_ = 1;
};

}  // namespace cape
