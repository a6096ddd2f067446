#pragma once
// A text label. With richText on, `text` may hold the tags of platform/ui/RichText.h; the
// label shows them as styles, and plainText() is what a reader sees.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

namespace cape {

class Text : public Graphic {
  CAPE_COMPONENT(Text)
public:
  // Where the text sits in its rectangle.
  enum Anchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
  };
  enum FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

  Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

  std::string text;
  std::string font;   // a font name the renderer knows; empty: its default
  IntIn<1, 1000> fontSize{14};  // points (canvas units)
  IntIn<Normal, BoldAndItalic> fontStyle{Normal};
  IntIn<UpperLeft, LowerRight> alignment{UpperLeft};
  bool richText = true;
  float lineSpacing = 1;

  // The text as shown, without tags (with richText off: `text` as it is).
  std::string plainText() const;
  // The styled runs (one plain run with richText off).
  std::vector<TextRun> runs() const;
};

}  // namespace cape
