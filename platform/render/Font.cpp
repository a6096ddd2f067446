/*
 * Loads DejaVu faces into glyph atlases and lays text out from them as UI quads. A request for a
 * face goes through a locked cache; on a miss the font file is searched for, packed into one
 * atlas, and its metrics are stored at the baked size. Measuring and drawing then walk the UTF-8
 * text in the same way, adding kerning and advance per character, and scale by the wanted size
 * over the baked size.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/render/UiDrawList.h"

namespace cape {

namespace {

// Tried in this order; the first directory that holds the file wins.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu"};
constexpr int kAtlasSize = 1024;
constexpr float kSyntheticSlant = 0.2f;

std::string FindFile(const std::string& name) {
  for (const char* dir : kFontDirs) {
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p.string();
  }
  return "";
}

// Next code point of UTF-8 text; malformed bytes read as "?".
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
  // Needs i < s.size(), and moves i past what it read. On a broken sequence i stays at the byte
  // that does not fit, so that byte is read again as the start of the next character.
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F, so
  // cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
  std::uint32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

struct FontLoader {
  static std::unique_ptr<Font> Load(const std::string& path, float slant) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream buf;
    buf << in.rdbuf();
    auto f = std::make_unique<Font>();
    f->file_ = path;
    f->ttf_ = buf.str();
    // The font info keeps pointing into these bytes, and kerning reads them later, so ttf_ must
    // not change or move once the font is set up.
    const auto* data = reinterpret_cast<const unsigned char*>(f->ttf_.data());
    auto* info = new stbtt_fontinfo;
    if (!stbtt_InitFont(info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
      delete info;
      return nullptr;
    }
    f->info_ = info;
    std::vector<unsigned char> atlas(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) return nullptr;
    stbtt_packedchar chars[Font::kCount];
    const int packed = stbtt_PackFontRange(&pack, data, 0, STBTT_POINT_SIZE(Font::kBakeSize), Font::kFirst, Font::kCount, chars);
    stbtt_PackEnd(&pack);
    // Zero means that some glyph found no room in the atlas; the face is then refused as a whole.
    if (!packed) return nullptr;
    // Sizes are em heights throughout (STBTT_POINT_SIZE above, the metrics below).

    // The atlas is stored bottom row first, like every texture.
    std::vector<unsigned char> flipped(atlas.size());
    // Row 0 goes to row 1023, which is why the v coordinates below are taken from 1.
    for (int y = 0; y < kAtlasSize; ++y)
      std::copy_n(atlas.begin() + static_cast<std::ptrdiff_t>(y) * kAtlasSize, kAtlasSize,
                  flipped.begin() + static_cast<std::ptrdiff_t>(kAtlasSize - 1 - y) * kAtlasSize);
    f->texture_ = TextureStore::Create(kAtlasSize, kAtlasSize, TextureFormat::Alpha8, flipped.data(), true, true);

    const float inv = 1.0f / kAtlasSize;
    for (int i = 0; i < Font::kCount; ++i) {
      const stbtt_packedchar& c = chars[i];
      Font::Glyph& g = f->glyphs_[i];
      // stb's offsets run downwards from the baseline; ours run upwards.
      g.x0 = c.xoff;
      g.x1 = c.xoff2;
      // A glyph reaching from 35 above the baseline to 10 below has yoff = -35 and yoff2 = 10,
      // giving y0 = -10 and y1 = 35.
      g.y0 = -c.yoff2;
      g.y1 = -c.yoff;
      g.u0 = c.x0 * inv;
      g.u1 = c.x1 * inv;
      g.v0 = 1 - c.y1 * inv;
      g.v1 = 1 - c.y0 * inv;
      g.advance = c.xadvance;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForMappingEmToPixels(info, Font::kBakeSize);
    f->ascent_ = ascent * scale;
    // The font's descent is negative below the baseline; the stored one is positive.
    f->descent_ = -descent * scale;
    f->lineGap_ = gap * scale;
    f->kernScale_ = scale;
    f->slant_ = slant;
    return f;
  }
};

// The key is made of the resolved base name and the style, so unknown families share the entries
// of DejaVuSans. The lock is held through loading, so two threads cannot bake the same face at
// once. A failed load is cached as null and is not tried again.
const Font* Font::Get(std::string_view family, bool bold, bool italic) {
  std::string base = "DejaVuSans";
  if (family == "Serif" || family == "DejaVu Serif") base = "DejaVuSerif";
  else if (family == "Mono" || family == "DejaVu Sans Mono") base = "DejaVuSansMono";
  const std::string key = base + (bold ? "B" : "") + (italic ? "I" : "");
  static std::mutex mutex;
  // Kept to the end of the process: the UI may draw text from static objects' lifetimes too.
  static auto* cache = new std::map<std::string, std::unique_ptr<Font>>;
  std::lock_guard lock(mutex);
  auto it = cache->find(key);
  if (it != cache->end()) return it->second.get();

  const std::string weight = bold ? "Bold" : "";
  const std::string slantName = base == "DejaVuSerif" ? "Italic" : "Oblique";
  std::string path;
  float synthetic = 0;
  // Bold italic Mono looks for DejaVuSansMono-BoldOblique.ttf, plain italic Serif for
  // DejaVuSerif-Italic.ttf.
  if (italic) path = FindFile(base + "-" + weight + slantName + ".ttf");
  // Fallbacks go from the slanted file to the upright one of the same family, then to the upright
  // Sans. Both upright cases lean the glyphs in Draw instead.
  if (path.empty()) {
    path = FindFile(bold ? base + "-Bold.ttf" : base + ".ttf");
    if (italic) synthetic = kSyntheticSlant;
  }
  if (path.empty() && base != "DejaVuSans") {
    path = FindFile(bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    if (italic) synthetic = kSyntheticSlant;
  }
  std::unique_ptr<Font> f = path.empty() ? nullptr : FontLoader::Load(path, synthetic);
  const Font* out = f.get();
  (*cache)[key] = std::move(f);
  return out;
}

const Font::Glyph& Font::GlyphOf(std::uint32_t cp) const {
  // The table covers 32 to 255, so 0xE9 (233) is entry 201; anything outside takes the entry of
  // the question mark.
  if (cp < static_cast<std::uint32_t>(kFirst) || cp >= static_cast<std::uint32_t>(kFirst + kCount)) cp = '?';
  return glyphs_[cp - kFirst];
}

float Font::Kern(std::uint32_t a, std::uint32_t b) const {
  // A previous code point of 0 marks the start of the text, where there is no pair to kern.
  if (!info_ || a == 0) return 0;
  return stbtt_GetCodepointKernAdvance(static_cast<const stbtt_fontinfo*>(info_), static_cast<int>(a), static_cast<int>(b)) * kernScale_;
}

float Font::LineHeight(float px) const { return (ascent_ + descent_ + lineGap_) * px / kBakeSize; }
float Font::Ascent(float px) const { return ascent_ * px / kBakeSize; }
float Font::Descent(float px) const { return descent_ * px / kBakeSize; }

// Must add up kerning and advances just as Draw does, or aligned text would drift from its
// measured width.
float Font::Measure(std::string_view s, float px) const {
  float x = 0;
  std::uint32_t prev = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::uint32_t cp = NextCodepoint(s, i);
    x += Kern(prev, cp) + GlyphOf(cp).advance;
    prev = cp;
  }
  return x * px / kBakeSize;
}

float Font::Draw(UiDrawList& list, Vec2 pen, float px, Color color, std::string_view s) const {
  const float k = px / kBakeSize;
  float x = 0;
  std::uint32_t prev = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::uint32_t cp = NextCodepoint(s, i);
    x += Kern(prev, cp);
    const Glyph& g = GlyphOf(cp);
    // A glyph without extent gets no quad but still moves the pen below.
    if (g.x1 > g.x0 && g.y1 > g.y0) {
      const float left = pen.x + (x + g.x0) * k, right = pen.x + (x + g.x1) * k;
      const float bottom = pen.y + g.y0 * k, top = pen.y + g.y1 * k;
      // The lean grows with height above the baseline and is 0 on it: with slant 0.2 a point 36
      // pixels up moves 7.2 to the right, and one below the baseline moves left.
      const float lean0 = slant_ * g.y0 * k, lean1 = slant_ * g.y1 * k;
      const UiVertex q[4] = {
          {{left + lean0, bottom}, {g.u0, g.v0}, color},
          {{right + lean0, bottom}, {g.u1, g.v0}, color},
          {{right + lean1, top}, {g.u1, g.v1}, color},
          {{left + lean1, top}, {g.u0, g.v1}, color},
      };
      list.AddQuad(q, texture_);
    }
    x += g.advance;
    prev = cp;
  }
  return pen.x + x * k;
}

}  // namespace cape
