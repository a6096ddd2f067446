#include "platform/ui/UiPainter.h"

#include "platform/ui/Button.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/DataError.h"
#include "platform/input/Input.h"
#include "platform/render/Font.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace cape {

namespace {
// After the renderer (1000), so the engine's RenderSystem exists when this one is made.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(1010, typeid(UiPainter), [] { return std::make_unique<UiPainter>(); });
  return true;
}();

constexpr float kPi = 3.14159265358979f;

// ---- Built-in looks ------------------------------------------------------------------------

constexpr int kLookSize = 128;          // texels per side of a look's texture
constexpr float kRoundedBorder = 0.25f;  // rounded: corner radius as a fraction of the texture

// The star's outline, point up, centred in the unit square: ten corners, outer then inner.
std::vector<Vec2> StarOutline() {
  const float outer = 0.49f / std::sin(72 * kPi / 180);  // widest span (the side points) 0.98
  const float inner = outer * 0.381966f;                 // a regular star's inner radius
  const float cy = 0.5f - 0.5f * outer * (1 - std::cos(36 * kPi / 180));
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    const float a = kPi / 2 + i * kPi / 5;
    const float r = (i % 2 == 0) ? outer : inner;
    pts.push_back({0.5f + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

bool InsideLook(SpriteLook look, const std::vector<Vec2>& star, Vec2 p) {
  switch (look) {
    case SpriteLook::Star: return InsidePolygon(star, p);
    case SpriteLook::Disc: return glm::length(p - Vec2(0.5f)) <= 0.5f;
    case SpriteLook::Rounded: {
      // Distance outside the inner square whose corners are the arc centres.
      const float r = kRoundedBorder;
      const Vec2 q = glm::max(glm::abs(p - Vec2(0.5f)) - Vec2(0.5f - r), Vec2(0));
      return glm::length(q) <= r;
    }
    case SpriteLook::Rectangle: return true;
  }
  return true;
}

// Coverage by 4 x 4 samples per texel: smooth edges at any drawn size.
TextureHandle MakeLookTexture(SpriteLook look) {
  const auto star = StarOutline();
  std::vector<std::uint8_t> alpha(kLookSize * kLookSize);
  constexpr int kSub = 4;
  for (int y = 0; y < kLookSize; ++y)
    for (int x = 0; x < kLookSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const Vec2 p{(x + (sx + 0.5f) / kSub) / kLookSize, (y + (sy + 0.5f) / kSub) / kLookSize};
          hits += InsideLook(look, star, p) ? 1 : 0;
        }
      alpha[y * kLookSize + x] = static_cast<std::uint8_t>(hits * 255 / (kSub * kSub));
    }
  return TextureStore::Create(kLookSize, kLookSize, TextureFormat::Alpha8, alpha.data(), true, true);
}

// ---- Convex pieces, cut by half-planes -----------------------------------------------------

struct PieceVertex {
  Vec2 p, uv;
};
using Piece = std::vector<PieceVertex>;  // a convex polygon, counter-clockwise

// Keeps the side where dot(normal, p) >= offset.
struct HalfPlane {
  Vec2 normal;
  float offset;
};

Piece Cut(const Piece& in, const HalfPlane& h) {
  Piece out;
  if (in.empty()) return out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const PieceVertex& a = in[i];
    const PieceVertex& b = in[(i + 1) % in.size()];
    const float da = glm::dot(h.normal, a.p) - h.offset, db = glm::dot(h.normal, b.p) - h.offset;
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      const float t = da / (da - db);
      out.push_back({a.p + (b.p - a.p) * t, a.uv + (b.uv - a.uv) * t});
    }
  }
  return out.size() >= 3 ? out : Piece{};
}

Piece RectPiece(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax) {
  return {{min, uvMin}, {{max.x, min.y}, {uvMax.x, uvMin.y}}, {max, uvMax}, {{min.x, max.y}, {uvMin.x, uvMax.y}}};
}

// The pieces a look covers `rect` with (texture coordinates into its look texture).
std::vector<Piece> LookPieces(SpriteLook look, const Rect& rect) {
  const Vec2 min = rect.min, max = rect.max();
  if (look != SpriteLook::Rounded) return {RectPiece(min, max, {0, 0}, {1, 1})};
  // Nine slices: corners keep their round shape whatever the rectangle's proportions.
  const float r = std::min(rect.size.x, rect.size.y) * 0.25f;
  const float xs[4] = {min.x, min.x + r, max.x - r, max.x}, ys[4] = {min.y, min.y + r, max.y - r, max.y};
  const float us[4] = {0, kRoundedBorder, 1 - kRoundedBorder, 1};
  std::vector<Piece> pieces;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        pieces.push_back(RectPiece({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], us[j]}, {us[i + 1], us[j + 1]}));
  return pieces;
}

Vec2 Direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

// The region of a wedge around `c` from angle a0 counter-clockwise to a1 (a1 - a0 <= pi) as
// two half-planes.
std::vector<HalfPlane> Wedge(Vec2 c, float a0, float a1) {
  const Vec2 d0 = Direction(a0), d1 = Direction(a1);
  const Vec2 n0{-d0.y, d0.x}, n1{d1.y, -d1.x};
  return {{n0, glm::dot(n0, c)}, {n1, glm::dot(n1, c)}};
}

// The parts of the image a fill keeps: a list of convex regions, each an intersection of
// half-planes. Empty list: nothing; one region with no planes: all of it.
std::vector<std::vector<HalfPlane>> FillRegions(const Image& image, const Rect& rect) {
  const float f = image.fillAmount();
  if (f >= 1) return {{}};
  if (f <= 0) return {};
  const Vec2 min = rect.min, max = rect.max(), c = rect.center();
  switch (image.fillMethod) {
    case Image::Horizontal:
      if (image.fillOrigin == 1) return {{{{1, 0}, max.x - rect.size.x * f}}};
      return {{{{-1, 0}, -(min.x + rect.size.x * f)}}};
    case Image::Vertical:
      if (image.fillOrigin == 1) return {{{{0, 1}, max.y - rect.size.y * f}}};
      return {{{{0, -1}, -(min.y + rect.size.y * f)}}};
    default: break;
  }
  Vec2 centre = c;
  float start = 0, total = 2 * kPi;  // clockwise: the wedge ends at `start`; else it begins there
  const int origin = ((image.fillOrigin % 4) + 4) % 4;
  if (image.fillMethod == Image::Radial90) {
    // Corners: bottom left, top left, top right, bottom right; the sweep spans the corner.
    const Vec2 corners[4] = {min, {min.x, max.y}, max, {max.x, min.y}};
    const float inward[4] = {kPi / 4, -kPi / 4, -3 * kPi / 4, 3 * kPi / 4};
    centre = corners[origin];
    total = kPi / 2;
    start = image.fillClockwise ? inward[origin] + kPi / 4 : inward[origin] - kPi / 4;
  } else if (image.fillMethod == Image::Radial180) {
    // Edge midpoints: bottom, right, top, left.
    const Vec2 edges[4] = {{c.x, min.y}, {max.x, c.y}, {c.x, max.y}, {min.x, c.y}};
    const float inward[4] = {kPi / 2, kPi, -kPi / 2, 0};
    centre = edges[origin];
    total = kPi;
    start = image.fillClockwise ? inward[origin] + kPi / 2 : inward[origin] - kPi / 2;
  } else {
    // From the bottom, right, top or left of the centre.
    const float from[4] = {-kPi / 2, 0, kPi / 2, kPi};
    start = from[origin];
  }
  const float sweep = total * f;
  float a0 = image.fillClockwise ? start - sweep : start;
  const float a1 = a0 + sweep;
  std::vector<std::vector<HalfPlane>> regions;
  while (a0 < a1) {  // wedges wider than half a turn are not convex: split them
    const float end = std::min(a1, a0 + kPi);
    regions.push_back(Wedge(centre, a0, end));
    a0 = end;
  }
  return regions;
}

void Emit(const std::vector<Piece>& pieces, Color color, TextureHandle texture, UiDrawList& list) {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (const Piece& piece : pieces) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const PieceVertex& v : piece) vertices.push_back({v.p, v.uv, color});
    for (std::uint32_t i = 1; i + 1 < piece.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
  }
  if (!indices.empty()) list.AddTriangles(vertices, indices, texture);
}

Rect FitSquare(const Rect& r) {
  const float side = std::min(r.size.x, r.size.y);
  return Rect{r.center() - Vec2(side * 0.5f), Vec2(side)};
}

Color Faded(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

// ---- Text layout ---------------------------------------------------------------------------

struct Word {
  const Font* font;
  float px;
  Color color;
  std::string text;  // a word with its trailing spaces
  float width, trimmedWidth;
};

struct Line {
  std::vector<Word> words;
  float width = 0;  // without the last word's trailing spaces
  float ascent = 0, height = 0;
};

std::size_t TrimmedLength(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

}  // namespace

// The texture of a picture file; an unreadable one is reported once and drawn as a plain
// rectangle (the image woke up with a readable one, or code set it later).
static TextureHandle PictureTexture(const std::string& name) {
  static std::set<std::string> reported;
  try {
    return ImageFile::Load(name);
  } catch (const DataError& e) {
    if (reported.insert(name).second) Log::Error(e.what());
    return 0;
  }
}

// ---- Public --------------------------------------------------------------------------------

std::optional<SpriteLook> FindSpriteLook(std::string_view sprite) {
  std::string s(sprite);
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (s.empty()) return SpriteLook::Rectangle;
  if (s == "star") return SpriteLook::Star;
  if (s == "circle" || s == "knob") return SpriteLook::Disc;
  if (s == "rounded") return SpriteLook::Rounded;
  return std::nullopt;
}

SpriteLook SpriteLookOf(std::string_view sprite) { return FindSpriteLook(sprite).value_or(SpriteLook::Rectangle); }

TextureHandle SpriteLookTexture(SpriteLook look) {
  static const TextureHandle star = MakeLookTexture(SpriteLook::Star);
  static const TextureHandle disc = MakeLookTexture(SpriteLook::Disc);
  static const TextureHandle rounded = MakeLookTexture(SpriteLook::Rounded);
  switch (look) {
    case SpriteLook::Star: return star;
    case SpriteLook::Disc: return disc;
    case SpriteLook::Rounded: return rounded;
    case SpriteLook::Rectangle: return 0;
  }
  return 0;
}

void PaintImage(UiDrawList& list, const Image& image, const Rect& rect, float alpha, Color tint) {
  const Color c = image.color;
  const Color color = Faded({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}, alpha);
  if (color.a <= 0 || rect.size.x <= 0 || rect.size.y <= 0) return;
  const SpriteLook look = SpriteLookOf(image.sprite);
  TextureHandle texture = SpriteLookTexture(look);
  // A picture file, read when its image woke up (or, if set later, drawn plain when unreadable).
  if (ImageFile::IsFileName(image.sprite)) texture = PictureTexture(image.sprite);
  // The built-in looks are square pictures.
  const Rect shape = image.preserveAspect && look != SpriteLook::Rectangle ? FitSquare(rect) : rect;
  const std::vector<Piece> pieces = LookPieces(look, shape);
  if (image.imageType != Image::Filled) {
    Emit(pieces, color, texture, list);
    return;
  }
  std::vector<Piece> kept;
  for (const auto& region : FillRegions(image, shape))
    for (Piece p : pieces) {
      for (const HalfPlane& h : region) p = Cut(p, h);
      if (!p.empty()) kept.push_back(std::move(p));
    }
  Emit(kept, color, texture, list);
}

// The ring around a button that has the keyboard's focus: four bars just outside its rectangle.
void PaintFocusRing(UiDrawList& list, const Rect& rect, float alpha, float unitScale) {
  const float w = std::max(2.0f, 3.0f * unitScale), gap = std::max(1.0f, 2.0f * unitScale);
  const Vec2 lo = rect.min - Vec2(gap + w), hi = rect.max() + Vec2(gap + w);
  const Vec2 ilo = rect.min - Vec2(gap), ihi = rect.max() + Vec2(gap);
  const std::vector<Piece> bars = {RectPiece(lo, {hi.x, ilo.y}, {0, 0}, {1, 1}), RectPiece({lo.x, ihi.y}, hi, {0, 0}, {1, 1}),
                                   RectPiece({lo.x, ilo.y}, {ilo.x, ihi.y}, {0, 0}, {1, 1}),
                                   RectPiece({ihi.x, ilo.y}, {hi.x, ihi.y}, {0, 0}, {1, 1})};
  Emit(bars, Faded(Color{1.0f, 0.85f, 0.25f, 1}, alpha), SpriteLookTexture(SpriteLook::Rectangle), list);
}

void PaintRawImage(UiDrawList& list, const RawImage& image, const Rect& rect, float alpha) {
  const Color color = Faded(image.color, alpha);
  if (color.a <= 0 || rect.size.x <= 0 || rect.size.y <= 0) return;
  const TextureHandle texture = image.texture.empty()                  ? 0
                                : ImageFile::IsFileName(image.texture) ? PictureTexture(image.texture)
                                                                       : TextureStore::RenderTexture(image.texture);
  const Vec4& uv = image.uvRect;
  list.AddRect(rect.min, rect.max(), color, texture, {uv.x, uv.y}, {uv.x + uv.z, uv.y + uv.w});
}

void PaintText(UiDrawList& list, const Text& text, const Rect& rect, float alpha, float unitScale) {
  if (rect.size.x <= 0 || rect.size.y <= 0) return;
  const auto runs = text.runs();
  if (runs.empty()) return;
  const bool labelBold = text.fontStyle == Text::Bold || text.fontStyle == Text::BoldAndItalic;
  const bool labelItalic = text.fontStyle == Text::Italic || text.fontStyle == Text::BoldAndItalic;
  const float labelPx = static_cast<float>(text.fontSize) * unitScale;
  const Font* labelFont = Font::Get(text.font, labelBold, labelItalic);
  if (!labelFont || labelPx <= 0) return;
  const float spacing = text.lineSpacing;

  // Greedy word wrap at the rectangle's width; "\n" breaks the line.
  std::vector<Line> lines(1);
  auto close = [&](Line& line) {
    if (line.words.empty()) {
      line.ascent = labelFont->Ascent(labelPx);
      line.height = labelFont->LineHeight(labelPx) * spacing;
    }
  };
  auto place = [&](Word w) {
    Line& line = lines.back();
    if (!line.words.empty() && line.width + (line.words.back().width - line.words.back().trimmedWidth) + w.trimmedWidth > rect.size.x) {
      lines.emplace_back();
    }
    Line& target = lines.back();
    const float before = target.words.empty() ? 0 : target.width + target.words.back().width - target.words.back().trimmedWidth;
    target.width = before + w.trimmedWidth;
    target.ascent = std::max(target.ascent, w.font->Ascent(w.px));
    target.height = std::max(target.height, w.font->LineHeight(w.px) * spacing);
    target.words.push_back(std::move(w));
  };
  for (const TextRun& run : runs) {
    const Font* font = Font::Get(text.font, labelBold || run.bold, labelItalic || run.italic);
    if (!font) continue;
    const float px = run.size ? *run.size * unitScale : labelPx;
    const Color color = Faded(run.color ? *run.color : text.color, alpha);
    std::size_t i = 0;
    while (i < run.text.size()) {
      if (run.text[i] == '\n') {
        close(lines.back());
        lines.emplace_back();
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') ++end;
      while (end < run.text.size() && run.text[end] == ' ') ++end;
      Word w{font, px, color, run.text.substr(i, end - i), 0, 0};
      w.width = font->Measure(w.text, px);
      w.trimmedWidth = font->Measure(std::string_view(w.text).substr(0, TrimmedLength(w.text)), px);
      place(std::move(w));
      i = end;
    }
  }
  close(lines.back());

  float total = 0;
  for (const Line& l : lines) total += l.height;
  const int column = text.alignment % 3, row = text.alignment / 3;  // 0 upper/left .. 2 lower/right
  float top = rect.max().y;
  if (row == 1) top = rect.center().y + total * 0.5f;
  if (row == 2) top = rect.min.y + total;

  list.PushClip(rect.min, rect.max());
  for (const Line& line : lines) {
    // The line's box is `height` tall; its glyphs sit centred in the extra spacing.
    const float extra = std::max(0.0f, line.height - line.height / std::max(spacing, 0.01f));
    const float baseline = std::round(top - line.ascent - extra * 0.5f);
    float x = rect.min.x;
    if (column == 1) x = rect.center().x - line.width * 0.5f;
    if (column == 2) x = rect.max().x - line.width;
    x = std::round(x);
    for (const Word& w : line.words) x = w.color.a > 0 ? w.font->Draw(list, {x, baseline}, w.px, w.color, w.text) : x + w.width;
    top -= line.height;
  }
  list.PopClip();
}

void PaintCanvases(UiDrawList& list) {
  if (!Engine::CurrentOrNull()) return;
  const float sw = static_cast<float>(std::max(1, Screen::width())), sh = static_cast<float>(std::max(1, Screen::height()));
  const Vec2 toTarget{static_cast<float>(list.width()) / sw, static_cast<float>(list.height()) / sh};
  std::vector<UiDrawItem> items;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    items.clear();
    canvas->Layout(&items);
    const float unitScale = canvas->ComputedScaleFactor() * toTarget.y;
    for (const UiDrawItem& item : items) {
      const Rect rect{item.rect.min * toTarget, item.rect.size * toTarget};
      const Graphic* g = item.graphic;
      if (!g) continue;
      if (const auto* image = dynamic_cast<const Image*>(g)) {
        // An image turns with its own roll about its pivot (dials, needles).
        const std::size_t first = list.vertices().size();
        const Button* button = image->gameObject().GetComponent<Button>();
        PaintImage(list, *image, rect, item.alpha, button ? button->CurrentTint() : Color{1, 1, 1, 1});
        if (button && button->focused()) PaintFocusRing(list, rect, item.alpha, unitScale);
        const float roll = image->transform().localEulerAngles().z;
        if (roll != 0 && list.vertices().size() > first) {
          const RectTransform* rt = image->gameObject().GetComponent<RectTransform>();
          const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
          list.RotateVertices(first, rect.min + rect.size * pivot, roll);
        }
      }
      else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
        PaintRawImage(list, *raw, rect, item.alpha);
        if (const Button* button = raw->gameObject().GetComponent<Button>(); button && button->focused())
          PaintFocusRing(list, rect, item.alpha, unitScale);
      }
      else if (const auto* label = dynamic_cast<const Text*>(g)) PaintText(list, *label, rect, item.alpha, unitScale);
    }
  }
}

UiPainter::UiPainter() {
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* rs = engine->GetSystem<RenderSystem>()) painterId_ = rs->AddOverlayPainter(kOverlayOrder, PaintCanvases);
}

}  // namespace cape
