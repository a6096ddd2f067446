/*
 * Saves a rendered frame as a PNG: pixels arrive bottom row first, are flipped into a top-down,
 * opaque copy, and are then encoded to disk.
 */
#include "platform/render/Screenshot.h"

#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace cape {

// `rgba` must hold width * height * 4 tightly packed bytes, since only null and non-positive sizes
// are caught; `error` may be null.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgba, std::string* error) {
  if (width <= 0 || height <= 0 || !rgba) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> topDown(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    unsigned char* row = topDown.data() + stride * static_cast<std::size_t>(y);
    // With height 3, output row 0 takes source row 2 and row 2 takes source row 0.
    std::memcpy(row, rgba + stride * static_cast<std::size_t>(height - 1 - y), stride);
    // Alpha left in the frame would otherwise show as transparency in the picture.
    for (std::size_t x = 3; x < stride; x += 4) row[x] = 255;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(stride))) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool SaveScreenshot(const std::string& pngPath, int width, int height, std::string* error) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) {
    if (error) *error = "there is no engine with a renderer to draw";
    return false;
  }
  std::vector<std::uint8_t> rgba;
  // `error` is handed down, so the draw's own reason reaches the caller.
  if (!rs->DrawToPixels(width, height, rgba, error)) return false;
  return WritePng(pngPath, width, height, rgba.data(), error);
}

}  // namespace cape
