// The browser's devices in the engine's terms: key codes to key names, touch identifiers to
// finger ids.
#include "platform/input/WebInput.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input/KeyNames.h"

using cape::WebFingers;
using cape::WebKeyName;

namespace {

TEST(WebInput, KeyCodesBecomeEngineKeyNames) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"KeyA", "A"}, {"KeyZ", "Z"}, {"Digit0", "0"}, {"Digit9", "9"}, {"Numpad7", "Keypad7"},
               {"F1", "F1"}, {"F12", "F12"}, {"F15", "F15"}, {"Space", "Space"}, {"Enter", "Return"},
               {"ArrowUp", "UpArrow"}, {"ArrowLeft", "LeftArrow"}, {"ShiftLeft", "LeftShift"},
               {"ControlRight", "RightControl"}, {"Equal", "Equals"}, {"Backquote", "BackQuote"},
               {"NumpadEnter", "KeypadEnter"}};
  for (const Case& c : cases) {
    const char* got = WebKeyName(c.code);
    ASSERT_NE(got, nullptr) << c.code;
    EXPECT_EQ(std::string(got), c.name) << c.code;
  }
  // Every name given out is one the input layer knows.
  for (const char* code : {"KeyQ", "Digit4", "Numpad0", "F5", "Escape", "Tab", "Backspace", "PageDown", "AltLeft",
                           "MetaRight", "Slash", "NumpadDecimal", "PrintScreen"}) {
    const char* got = WebKeyName(code);
    ASSERT_NE(got, nullptr) << code;
    EXPECT_GE(cape::KeyIndex(got), 0) << code << " -> " << got;
  }
  for (const char* code : {"", "Key", "KeyAA", "Keya", "Digit", "Digit10", "F0", "F16", "F1x", "Fn", "IntlRo", "space"})
    EXPECT_EQ(WebKeyName(code), nullptr) << code;
}

TEST(WebInput, TouchIdentifiersTakeTheSmallestFreeFingerAndKeepIt) {
  WebFingers f;
  // Browsers number touches freely (large, reused, in any order).
  EXPECT_EQ(f.Find(9001, true), 0);
  EXPECT_EQ(f.Find(17, true), 1);
  EXPECT_EQ(f.Find(9001, true), 0);  // the same touch keeps its finger
  EXPECT_EQ(f.Find(9001, false), 0);
  EXPECT_EQ(f.Find(5, false), -1);   // unknown and not allocated
  f.Release(9001);
  EXPECT_EQ(f.Find(9001, false), -1);
  EXPECT_EQ(f.Find(17, false), 1);   // the other finger is untouched
  EXPECT_EQ(f.Find(42, true), 0);    // the freed id comes back first
  EXPECT_EQ(f.Find(43, true), 2);
  f.Release(12345);                  // releasing an unknown touch changes nothing
  EXPECT_EQ(f.Find(43, false), 2);
  f.Clear();
  EXPECT_EQ(f.Find(17, false), -1);
  EXPECT_EQ(f.Find(17, true), 0);
}

}  // namespace
