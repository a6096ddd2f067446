#pragma once
// Fonts for the UI: DejaVu faces rasterised once per process into an Alpha8 atlas texture,
// with the metrics to lay text out headless and the glyph quads to draw it. Sizes are pixels
// of the target (a font's pixel size is its em height); positions are pixels with y up, the
// pen on the baseline. Text is UTF-8; characters beyond Latin-1 show as "?".
//
// Families: "" or "Sans" (DejaVu Sans, the default; also for any unknown name), "Serif",
// "Mono". Bold uses the bold face; italic the oblique face where installed, else slants the
// upright one.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/render/TextureStore.h"

namespace cape {

class UiDrawList;

class Font {
public:
  // The face for a family and style, loaded on first use; nullptr when no font file of the
  // family is installed (fonts-dejavu-core).
  static const Font* Get(std::string_view family = "", bool bold = false, bool italic = false);

  // Distance from one baseline to the next, and the extents above and below the baseline
  // (descent is positive, below).
  float LineHeight(float pixelSize) const;
  float Ascent(float pixelSize) const;
  float Descent(float pixelSize) const;
  // Advance width of the text on one line (line breaks are not interpreted).
  float Measure(std::string_view utf8, float pixelSize) const;
  // Appends the text's glyphs at the pen; returns the pen's x after the last character.
  float Draw(UiDrawList& list, Vec2 pen, float pixelSize, Color color, std::string_view utf8) const;

  TextureHandle texture() const { return texture_; }
  const std::string& file() const { return file_; }

  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, at the baked size, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates of (x0, y0) and (x1, y1)
    float advance = 0;
  };

private:
  friend struct FontLoader;
  static constexpr int kFirst = 32, kCount = 224;  // Latin-1 from the space
  static constexpr float kBakeSize = 48;           // pixels
  const Glyph& GlyphOf(std::uint32_t codepoint) const;
  float Kern(std::uint32_t a, std::uint32_t b) const;

  std::string file_;
  std::string ttf_;  // the file's bytes (kerning is looked up in them)
  TextureHandle texture_ = 0;
  Glyph glyphs_[kCount];
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // at the baked size
  float slant_ = 0;                               // x shift per pixel of height (synthetic italic)
  float kernScale_ = 0;
  void* info_ = nullptr;                          // stbtt_fontinfo
};

}  // namespace cape
