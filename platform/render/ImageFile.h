#pragma once
// Pictures from PNG and JPEG files under assets/, for UI images and raw images: a sprite or
// texture name ending in ".png", ".jpg" or ".jpeg" names such a file, relative to the assets
// folder. Each file is read once per process and kept as a texture.
#include <string>
#include <string_view>

#include "platform/render/TextureStore.h"

namespace cape {

class ImageFile {
public:
  // True for names that refer to an image file rather than a built-in look or a render texture.
  static bool IsFileName(std::string_view name);
  // The texture of the file; throws DataError naming the file when it is missing, outside the
  // assets folder, or not a readable PNG or JPEG picture.
  static TextureHandle Load(const std::string& relative);
  // Pixel size of a loaded file's texture ({0, 0} when not loaded).
  static const TextureInfo* Info(const std::string& relative);
};

}  // namespace cape
