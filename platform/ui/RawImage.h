#pragma once
// A texture on the UI, unprocessed: a named texture that a camera or other code renders into
// (the renderer looks the name up), or an image file under assets/ by its relative name.
#include <string>

#include "platform/ui/Graphic.h"

namespace cape {

class RawImage : public Graphic {
  CAPE_COMPONENT(RawImage)
public:
  std::string texture;
  Vec4 uvRect{0, 0, 1, 1};  // x, y, width, height of the part of the texture shown (0..1)
};

}  // namespace cape
