/*
 * Parses label markup in one pass over the text, with a stack of the tags now open. ParseRichText
 * hands whatever lies between '<' and '>' to ReadTag; an accepted tag changes the stack, and
 * StyleOf then works out the style for the text that follows. Text gathers in a current run, which
 * is flushed before each style change. A rejected tag costs nothing but its '<', which is kept as
 * text.
 */
#include "platform/ui/RichText.h"

#include <charconv>
#include <cstdlib>
#include <cmath>

namespace cape {

namespace {
struct NamedColor {
  const char* name;
  unsigned rgb;
};
const NamedColor kColors[] = {
    {"aqua", 0x00ffff},  {"black", 0x000000},   {"blue", 0x0000ff},      {"brown", 0xa52a2a}, {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000}, {"grey", 0x808080},  {"gray", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00}, {"magenta", 0xff00ff},  {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000}, {"orange", 0xffa500},  {"purple", 0x800080},    {"red", 0xff0000},   {"silver", 0xc0c0c0},
    {"teal", 0x008080},  {"white", 0xffffff},   {"yellow", 0xffff00},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Quotes are removed only as a matching pair; a lone or mismatched quote stays in the value and
// makes the colour or size lookup fail.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

enum class Kind { Bold, Italic, Color, Size };
struct Open {
  Kind kind;
  Color color;
  float size = 0;
};

// What a tag does, if it is one of ours.
struct Tag {
  bool closing = false;
  Open open{Kind::Bold, {}, 0};
};

// Takes the text between the angle brackets, without them. Names must match exactly, in lower case
// and without spaces, so "B" or "b " gives nullopt and the caller shows the tag as text.
std::optional<Tag> ReadTag(std::string_view body) {
  Tag t;
  if (!body.empty() && body.front() == '/') {
    t.closing = true;
    body.remove_prefix(1);
    if (body == "b") t.open.kind = Kind::Bold;
    else if (body == "i") t.open.kind = Kind::Italic;
    else if (body == "color") t.open.kind = Kind::Color;
    else if (body == "size") t.open.kind = Kind::Size;
    else return std::nullopt;
    return t;
  }
  if (body == "b") t.open.kind = Kind::Bold;
  else if (body == "i") t.open.kind = Kind::Italic;
  else if (body.substr(0, 6) == "color=") {
    auto c = ParseTextColor(Unquote(body.substr(6)));
    if (!c) return std::nullopt;
    t.open.kind = Kind::Color;
    t.open.color = *c;
  } else if (body.substr(0, 5) == "size=") {
    std::string_view v = Unquote(body.substr(5));
    float n = 0;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // The web toolchain's libc++ has no floating-point from_chars; the browser's C locale is
    // fixed, so strtof reads the same numbers (the checks refuse what from_chars would).
    const std::string text(v);
    char* stop = nullptr;
    if (!text.empty()) n = std::strtof(text.c_str(), &stop);
    if (text.empty() || stop != text.c_str() + text.size() || text.find_first_of("xX \t\n+") != std::string::npos ||
        !(n > 0) || !std::isfinite(n))
      return std::nullopt;
#else
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The number must use up the whole value, so "12px" is refused. Writing the test as !(n > 0)
    // also turns away NaN, for which n <= 0 would be false.
    if (ec != std::errc() || end != v.data() + v.size() || !(n > 0) || !std::isfinite(n)) return std::nullopt;
#endif
    t.open.kind = Kind::Size;
    t.open.size = n;
  } else {
    return std::nullopt;
  }
  return t;
}

// Replays the open tags from outermost to innermost, so an inner colour or size overrides an outer
// one. Rebuilding from the stack is what brings the outer value back: in
// <color=red>a<color=blue>b</color>c the c is red again.
TextRun StyleOf(const std::vector<Open>& stack) {
  TextRun r;
  for (const Open& o : stack) {
    switch (o.kind) {
      case Kind::Bold: r.bold = true; break;
      case Kind::Italic: r.italic = true; break;
      case Kind::Color: r.color = o.color; break;
      case Kind::Size: r.size = o.size; break;
    }
  }
  return r;
}

bool SameStyle(const TextRun& a, const TextRun& b) {
  return a.bold == b.bold && a.italic == b.italic && a.color == b.color && a.size == b.size;
}
}  // namespace

std::optional<Color> ParseTextColor(std::string_view v) {
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    // Besides fixing the format, the even length keeps v[i + 1] inside the view in the loop below.
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    float ch[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); i += 2) {
      const int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // Two digits make one channel: "#ff8000" gives 1, 128 / 255 (about 0.5) and 0, and alpha
      // keeps its preset 1.
      ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  for (const NamedColor& n : kColors)
    if (v == n.name)
      return Color{static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
                   static_cast<float>(n.rgb & 0xff) / 255.0f, 1};
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<Open> stack;
  TextRun current = StyleOf(stack);
  auto flush = [&] {
    if (current.text.empty()) return;
    // Tags that enclose no text leave neighbours of equal style, which are joined here:
    // "a<b></b>b" becomes the single run "ab".
    if (!runs.empty() && SameStyle(runs.back(), current)) runs.back().text += current.text;
    else runs.push_back(current);
    current.text.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        if (auto tag = ReadTag(text.substr(i + 1, close - i - 1))) {
          bool applied = true;
          if (tag->closing) {
            applied = false;
            // Searches from the top for the innermost tag of this kind, which need not be the last
            // one opened. In <b><i>x</b>y the bold entry is removed from under the italic one, so
            // y stays italic.
            for (std::size_t k = stack.size(); k-- > 0;)
              if (stack[k].kind == tag->open.kind) {
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(k));
                applied = true;
                break;
              }
          } else {
            stack.push_back(tag->open);
          }
          if (applied) {
            // The pending text belongs to the old style and must be stored first, because the next
            // line replaces current, text included.
            flush();
            current = StyleOf(stack);
            i = close + 1;
            continue;
          }
        }
      }
    }
    // Only one character is consumed, so a real tag after a stray '<' is still found: in "a < b
    // <b>c</b>" the first '<' is text and <b> is read on its own turn.
    current.text += text[i];
    ++i;
  }
  flush();
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text)) out += r.text;
  return out;
}

}  // namespace cape
