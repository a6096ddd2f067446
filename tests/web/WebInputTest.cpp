// The browser's devices in the engine's terms: key codes to key names, touch identifiers to
// finger ids, a standard gamepad to the desktop controller's axes and buttons.
#include "platform/input/WebInput.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "tests/support/SceneTestContext.h"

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

// A browser gamepad reads as a desktop controller: the same axes (sticks up positive), the
// same button numbers, the triggers' buttons with their play at the threshold, the device in
// use, and a pad gone lets go of everything.
namespace cape {
namespace {

TEST(WebGamepad, AStandardPadReadsAsTheDesktopController) {
  test::SceneTestContext world;
  Input& in = Input::Current();
  WebPadState last;
  WebPadSample pad;
  pad.connected = true;
  pad.axes[0] = 1;      // left stick right
  pad.axes[1] = -1;     // left stick up (the browser: down positive)
  pad.axes[2] = -0.5f;  // right stick half left
  pad.axes[3] = 0.25f;  // right stick a quarter down
  pad.value[6] = 1;     // left trigger full
  pad.value[7] = 0.45f; // right trigger short of half way
  pad.pressed[3] = pad.pressed[14] = pad.pressed[9] = true;  // Y, d-pad left, start
  FeedWebGamepad(in, pad, last);
  world.Step();
  struct AxisCase {
    int axis;
    float value;
  } axes[] = {{0, 1}, {1, 1}, {3, -0.5f}, {4, -0.25f}, {8, 1}, {9, 0.45f}, {2, 0.55f}, {5, -1}, {6, 0}};
  for (const AxisCase& c : axes) EXPECT_NEAR(Input::GetGamepadAxis(c.axis), c.value, 1e-5) << c.axis;
  for (const char* held : {"JoystickButton3", "JoystickButton13", "JoystickButton7", "JoystickButton15"})
    EXPECT_TRUE(Input::GetKey(held)) << held;
  EXPECT_FALSE(Input::GetKey("JoystickButton16")) << "0.45 is short of half way";
  EXPECT_EQ(in.lastDevice(), InputDevice::Gamepad);

  // The right trigger past half way, then back to 0.42: held (it lets go below 0.4), then 0.3.
  for (const auto [value, held] : {std::pair{0.6f, true}, std::pair{0.42f, true}, std::pair{0.3f, false}}) {
    pad.value[7] = value;
    FeedWebGamepad(in, pad, last);
    world.Step();
    EXPECT_EQ(Input::GetKey("JoystickButton16"), held) << value;
  }
  pad.pressed[3] = false;
  FeedWebGamepad(in, pad, last);
  world.Step();
  EXPECT_FALSE(Input::GetKey("JoystickButton3"));

  // Unplugged: every axis rests and every button is let go.
  FeedWebGamepad(in, WebPadSample{}, last);
  world.Step();
  for (int a = 0; a < 10; ++a) EXPECT_FLOAT_EQ(Input::GetGamepadAxis(a), 0) << a;
  for (const char* key : {"JoystickButton13", "JoystickButton7", "JoystickButton15"}) EXPECT_FALSE(Input::GetKey(key)) << key;
}

}  // namespace
}  // namespace cape
