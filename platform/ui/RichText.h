#pragma once
// The rich-text subset of UI labels: <b>..</b>, <i>..</i>, <color=#RRGGBB>, <color=#RRGGBBAA>
// or <color=name>..</color> (the value may be quoted), <size=N>..</size> (N in points).
// Tags nest; a closing tag ends the innermost open tag of its kind. Anything else that looks
// like a tag (an unknown name, a bad value, a closing tag with nothing open) is plain text.
// Tags left open run to the end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace cape {

struct TextRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;  // empty: the label's colour
  std::optional<float> size;   // empty: the label's font size
  bool operator==(const TextRun&) const = default;
};

// The text split into runs of one style, in order; empty runs are left out and neighbours of
// the same style merged.
std::vector<TextRun> ParseRichText(std::string_view text);
// The text without its tags.
std::string StripRichText(std::string_view text);
// "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, black, white, yellow, cyan,
// magenta, grey/gray, orange, purple, brown, lime, navy, teal, olive, maroon, silver, aqua,
// fuchsia, darkblue, lightblue).
std::optional<Color> ParseTextColor(std::string_view value);

}  // namespace cape
