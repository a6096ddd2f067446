#pragma once
// Textures as plain pixel data kept for the whole process, so that the UI (fonts, images) can
// make and use them headless; the GL renderer uploads them when it first draws one and again
// after each change. A render texture is the picture a camera draws into (Camera's
// targetTexture); its handle shows that picture wherever a texture handle goes.
//
// Handle 0 is a plain white pixel. Rows run from the bottom up (OpenGL's order).
#include <cstdint>
#include <string>
#include <vector>

namespace cape {

using TextureHandle = std::uint32_t;

enum class TextureFormat {
  RGBA8,   // four bytes per pixel
  Alpha8,  // one byte per pixel, sampled as white with that alpha (font atlases)
};

struct TextureInfo {
  int width = 0, height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  bool smooth = true;         // bilinear filtering; false: nearest pixel
  bool mipmaps = false;       // smaller copies for drawing much below its size (font atlases)
  bool renderTarget = false;  // drawn by a camera; `pixels` is empty
  std::string name;           // render textures: the name cameras use
  std::uint64_t version = 0;  // grows with every change of the pixels or the size
  std::vector<std::uint8_t> pixels;
};

namespace TextureStore {
// A new texture; `pixels` holds width * height pixels of the format (or is null: cleared).
TextureHandle Create(int width, int height, TextureFormat format, const void* pixels, bool smooth = true, bool mipmaps = false);
// Replaces the pixels (same size and format); false for an unknown handle.
bool Update(TextureHandle handle, const void* pixels);
void Release(TextureHandle handle);
// nullptr for an unknown handle (and for 0).
const TextureInfo* Find(TextureHandle handle);
// The render texture of that name, made on first use (size set by the camera drawing it).
TextureHandle RenderTexture(const std::string& name);
// Sets the size a render texture is drawn at.
void SetRenderTextureSize(TextureHandle handle, int width, int height);
}  // namespace TextureStore

}  // namespace cape
