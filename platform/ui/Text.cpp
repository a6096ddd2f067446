/*
 * Gives a label's content as bare text or styled runs, parsing tags on each call only when
 * richText is on.
 */
#include "platform/ui/Text.h"

namespace cape {

CAPE_REGISTER(Text) {
  ReflectGraphic(b);
  b.field("text", &Text::text);
  b.field("font", &Text::font);
  b.field("fontSize", &Text::fontSize);
  b.field("fontStyle", &Text::fontStyle);
  b.field("alignment", &Text::alignment);
  b.field("richText", &Text::richText);
  b.field("lineSpacing", &Text::lineSpacing);
}

std::string Text::plainText() const { return richText ? StripRichText(text) : text; }

std::vector<TextRun> Text::runs() const {
  if (richText) return ParseRichText(text);
  // Matches ParseRichText, which also returns no runs for empty text.
  if (text.empty()) return {};
  TextRun r;
  r.text = text;
  return {r};
}

}  // namespace cape
