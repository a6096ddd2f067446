#include "platform/ui/Image.h"

#include "platform/ui/UiPainter.h"

namespace cape {

CAPE_REGISTER(Image) {
  ReflectGraphic(b);
  b.field("sprite", &Image::sprite, [](const std::string& name, ReadContext& ctx) {
    if (!FindSpriteLook(name))
      ctx.Fail("unknown sprite \"" + name + "\" (expected star, circle, knob, rounded, or \"\" for a plain rectangle)");
  });
  b.field("type", &Image::imageType);
  b.field("fillMethod", &Image::fillMethod);
  b.field("fillOrigin", &Image::fillOrigin);
  b.field("fillClockwise", &Image::fillClockwise);
  b.field("preserveAspect", &Image::preserveAspect);
  b.field("fillAmount", &Image::fillAmount_);
}

void Image::setFillAmount(float v) { fillAmount_ = Clamp01(v); }

// Data may hold any number; the image keeps it within 0..1 from the start.
void Image::Awake() { fillAmount_ = Clamp01(fillAmount_); }

}  // namespace cape
