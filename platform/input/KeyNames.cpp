/*
 * Builds one table of key names on first use and answers lookups from it in both directions. A
 * key's index is its position in `names`, so the order of the blocks in the constructor defines
 * the numbering.
 */
#include "platform/input/KeyNames.h"

#include <unordered_map>

namespace cape {

namespace {
// Letters come first, then digits: "A" is 0, "Z" 25, "0" 26 and "Space" 36. Inserting a name
// shifts every index after it.
struct KeyTable {
  std::vector<std::string> names;
  std::unordered_map<std::string_view, int> index;  // views into `names`, which never grows after
  int mouse0 = -1;

  KeyTable() {
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (const char* n : {"Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End",
                          "PageUp", "PageDown", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift",
                          "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftCommand",
                          "RightCommand", "CapsLock", "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash",
                          "Semicolon", "Quote", "BackQuote", "Comma", "Period", "Slash", "KeypadEnter", "KeypadPlus",
                          "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod", "Pause", "Print"})
      names.emplace_back(n);
    for (int i = 1; i <= 15; ++i) names.push_back("F" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) names.push_back("Keypad" + std::to_string(i));
    // Taken just before the mouse names are added, so MouseButtonKey can reach them by adding the
    // button number.
    mouse0 = static_cast<int>(names.size());
    for (int i = 0; i <= 6; ++i) names.push_back("Mouse" + std::to_string(i));
    for (int i = 0; i <= 19; ++i) names.push_back("JoystickButton" + std::to_string(i));
    // Must run after the last push: a growing vector moves its strings and would leave the views
    // dangling.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) index.emplace(names[i], i);
  }
};

const KeyTable& Table() {
  static const KeyTable t;
  return t;
}
}  // namespace

int KeyIndex(std::string_view name) {
  const auto& t = Table();
  auto it = t.index.find(name);
  return it == t.index.end() ? -1 : it->second;
}

// An index out of range, including the -1 of an empty slot, yields an empty string that lives as
// long as the program, so the reference stays valid.
const std::string& KeyName(int index) {
  static const std::string none;
  const auto& t = Table();
  return index >= 0 && index < static_cast<int>(t.names.size()) ? t.names[index] : none;
}

int KeyCount() { return static_cast<int>(Table().names.size()); }

int MouseButtonKey(int button) { return button >= 0 && button <= 6 ? Table().mouse0 + button : -1; }

}  // namespace cape
