#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/data/DataError.h"
#include "platform/render/ImageFile.h"
#include "platform/ui/UiPainter.h"

namespace cape {

CAPE_REGISTER(Image) {
  ReflectGraphic(b);
  b.field("sprite", &Image::sprite, [](const std::string& name, ReadContext& ctx) {
    if (!FindSpriteLook(name) && !ImageFile::IsFileName(name))
      ctx.Fail("unknown sprite \"" + name +
               "\" (expected star, circle, knob, rounded, \"\" for a plain rectangle, or a .png or .jpg file)");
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
void Image::Awake() {
  fillAmount_ = Clamp01(fillAmount_);
  // A picture file is read as the image wakes, so a missing or broken one stops the scene
  // from loading with the file's name and the image that asked for it.
  if (ImageFile::IsFileName(sprite)) {
    try {
      ImageFile::Load(sprite);
    } catch (const DataError& e) {
      throw DataError(e.file(), "", e.message() + " (sprite of the Image on " + gameObject().path() + ")");
    }
  }
}

}  // namespace cape
