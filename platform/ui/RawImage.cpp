/*
 * Registers the texture name and shown region for reflection, after ReflectGraphic.
 */
#include "platform/ui/RawImage.h"

namespace cape {

CAPE_REGISTER(RawImage) {
  ReflectGraphic(b);
  b.field("texture", &RawImage::texture);
  b.field("uvRect", &RawImage::uvRect);
}

}  // namespace cape
