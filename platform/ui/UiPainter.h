#pragma once
// Draws the UI: every active root canvas, its graphics back to front in draw order (later
// children on top), into the renderer's overlay list. A static registrar gives every engine a
// UiPainter system, which adds PaintCanvases as an overlay painter of the engine's renderer.
//
// Layout happens in screen pixels (Screen::width() x Screen::height()); when the target has
// another size (a screenshot of a window) the picture is stretched onto it.
//
// Sprites: Image::sprite names one of the built-in looks; anything else is a plain rectangle.
//   "star"             a five-pointed star, point up
//   "circle", "knob"   a disc filling the rectangle
//   "rounded"          a rectangle with rounded corners (radius a quarter of the shorter side)
// Filled images cut the look by the fill (horizontal, vertical, radial 90/180/360).
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Canvas.h"

namespace cape {

class Image;
class RawImage;
class Text;

enum class SpriteLook { Rectangle, Star, Disc, Rounded };
// The look for a sprite name (case-insensitive); nullopt for a name of no look. "" is the
// plain rectangle.
std::optional<SpriteLook> FindSpriteLook(std::string_view sprite);
// The look for a sprite name, a plain rectangle for an unknown one.
SpriteLook SpriteLookOf(std::string_view sprite);
// The coverage texture of a look (Alpha8, made once per process); 0 for Rectangle.
TextureHandle SpriteLookTexture(SpriteLook look);

// Everything the current engine's root canvases show.
void PaintCanvases(UiDrawList& list);

// One graphic laid out at `rect` (target pixels). `alpha` multiplies its colour's alpha (the
// canvas groups above); `unitScale` is target pixels per canvas unit (font sizes).
// `tint` multiplies the image's colour (a button's pressed and disabled looks).
void PaintImage(UiDrawList& list, const Image& image, const Rect& rect, float alpha, Color tint = {1, 1, 1, 1});
void PaintRawImage(UiDrawList& list, const RawImage& image, const Rect& rect, float alpha);
void PaintText(UiDrawList& list, const Text& text, const Rect& rect, float alpha, float unitScale);

// The engine system behind the registrar; holds the id of its overlay painter.
class UiPainter : public EngineSystem {
public:
  static constexpr int kOverlayOrder = 0;
  UiPainter();
  int painterId() const { return painterId_; }

private:
  int painterId_ = 0;
};

}  // namespace cape
