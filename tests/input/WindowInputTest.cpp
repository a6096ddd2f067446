// The desktop window's SDL events as engine input, with events built by hand (no window: window
// points pass through as screen pixels unchanged).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "tests/input/InputTestKit.h"

namespace cape {
// From platform/input/WindowInput.cpp.
const char* SdlKeyName(int keycode);
// Returns whether the event was used. The tests expect false for a key without an engine name, a
// mouse event made from a touch and the lift of an unknown finger.
bool FeedWindowEvent(Input& input, const SDL_Event& e);
// Clears what the window code remembers between events. That state is not tied to one Input, so
// the fixture resets it on both sides of each test.
void ResetWindowInput();

namespace {

// SDL_Event is a union, so each builder zeroes it and then fills only the member that belongs to
// its type.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// Positions are fractions of the window, from 0 to 1. The device has a default so that a test
// names one only when it needs a second touch surface.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Axis and button events live in different union members, so the type decides which one is filled.
// An axis value must fit 16 signed bits, -32768 to 32767.
SDL_Event Pad(Uint32 type, int what, int value = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_CONTROLLERAXISMOTION) {
    e.caxis.axis = static_cast<Uint8>(what);
    e.caxis.value = static_cast<Sint16>(value);
  } else {
    e.cbutton.button = static_cast<Uint8>(what);
  }
  return e;
}

class WindowInput : public ::testing::Test {
protected:
  void SetUp() override { ResetWindowInput(); }
  void TearDown() override { ResetWindowInput(); }
  // The current Input is looked up at each call, so events go to the engine of this fixture's
  // world.
  bool Feed(const SDL_Event& e) { return FeedWindowEvent(Input::Current(), e); }
  test::SceneTestContext world;
};

// This needs no world or reset, since it checks a plain mapping from keycode to name. A null name
// in the table marks a key the engine has no name for.
TEST(WindowInputKeys, SdlKeycodesMapToEngineKeyNames) {
  const std::pair<SDL_Keycode, const char*> table[] = {
      {SDLK_a, "A"},           {SDLK_z, "Z"},           {SDLK_0, "0"},
      {SDLK_9, "9"},           {SDLK_F1, "F1"},         {SDLK_F12, "F12"},
      {SDLK_F13, "F13"},       {SDLK_F15, "F15"},       {SDLK_KP_0, "Keypad0"},
      {SDLK_KP_1, "Keypad1"},  {SDLK_KP_9, "Keypad9"},  {SDLK_SPACE, "Space"},
      {SDLK_RETURN, "Return"}, {SDLK_ESCAPE, "Escape"}, {SDLK_UP, "UpArrow"},
      {SDLK_LEFT, "LeftArrow"}, {SDLK_LSHIFT, "LeftShift"}, {SDLK_RCTRL, "RightControl"},
      {SDLK_LALT, "LeftAlt"},  {SDLK_LGUI, "LeftCommand"}, {SDLK_BACKQUOTE, "BackQuote"},
      {SDLK_KP_ENTER, "KeypadEnter"}, {SDLK_PRINTSCREEN, "Print"}, {SDLK_MENU, nullptr},
      {SDLK_VOLUMEUP, nullptr},
  };
  for (auto& [sym, name] : table) {
    const char* got = SdlKeyName(sym);
    // Both sides become strings so that text is compared and not pointers, and a null shows up as
    // "(none)".
    EXPECT_EQ(got ? std::string(got) : "(none)", name ? std::string(name) : "(none)") << SDL_GetKeyName(sym);
  }
  // Whatever the table gives is a name the engine knows.
  auto known = [](int from, int to) {
    // Most codes in these ranges have no name and are skipped. A name that is given must have an
    // index of 0 or more.
    for (int sym = from; sym < to; ++sym) {
      if (const char* n = SdlKeyName(sym)) {
        EXPECT_GE(KeyIndex(n), 0) << n;
      }
    }
  };
  // SDL keycodes come in two groups: characters below 0x80, and keys without a character, which
  // have bit 30 set. Two short ranges cover them without walking the billion values between.
  known(0, 0x80);
  known(SDLK_CAPSLOCK, SDLK_KP_PERIOD + 0x100);
}

TEST_F(WindowInput, KeysPressAndReleaseAndRepeatsChangeNothing) {
  EXPECT_TRUE(Feed(Key(SDL_KEYDOWN, SDLK_w)));
  world.Step();
  EXPECT_TRUE(Input::GetKey("W"));
  // The event carries the repeat flag, so it is dropped and W stays held until the plain release
  // below.
  Feed(Key(SDL_KEYUP, SDLK_w, 1));  // a repeat's release is not the key's
  world.Step();
  EXPECT_TRUE(Input::GetKey("W"));
  Feed(Key(SDL_KEYUP, SDLK_w));
  world.Step();
  EXPECT_FALSE(Input::GetKey("W"));
  EXPECT_FALSE(Feed(Key(SDL_KEYDOWN, SDLK_MENU)));
}

TEST_F(WindowInput, MouseButtonsMotionAndWheel) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 120;
  move.motion.y = 80;
  Feed(move);
  // The press brings its own position, and as the later event it replaces the motion's 120, 80
  // with 130, 90.
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  // SDL numbers the right button 3 and the engine numbers it 1, so this also checks the
  // translation.
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.x = 130;
  press.button.y = 90;
  Feed(press);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  // A flipped wheel reports the opposite sign, so 2 has to arrive as -2.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Feed(wheel);
  // The scroll is a per-frame amount, so it is read from inside the frame along with the rest.
  const auto [held, left, at, scroll] = test::StepReading(world, [] {
    return std::tuple{Input::GetMouseButton(1), Input::GetMouseButton(0), Input::mousePosition(), Input::mouseScrollDelta()};
  });
  EXPECT_TRUE(held);
  EXPECT_FALSE(left);
  EXPECT_EQ(at, Vec2(130, 90));
  EXPECT_EQ(scroll, Vec2(0, -2));

  // Mouse events SDL makes up from touches are left out: the finger comes as a touch.
  SDL_Event fake = press;
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.button = SDL_BUTTON_LEFT;
  fake.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(Feed(fake));
  world.Step();
  EXPECT_FALSE(Input::GetMouseButton(0));
}

// SDL's finger ids can be any number, so each new finger takes the lowest free engine id: 1234
// becomes 0 and 99 becomes 1. SDL measures y from the top and the engine from the bottom, so on a
// 960 by 540 screen 0.25, 0.25 becomes 240, 405.
TEST_F(WindowInput, FingersGetSmallStableIdsAndScreenPositions) {
  Feed(Finger(SDL_FINGERDOWN, 1234, 0.25f, 0.25f));
  Feed(Finger(SDL_FINGERDOWN, 99, 0.5f, 1.0f));
  world.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(240, 405));  // 0..1 from the top left
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).position, Vec2(480, 0));

  Feed(Finger(SDL_FINGERMOTION, 1234, 0.5f, 0.5f));
  Feed(Finger(SDL_FINGERUP, 99, 0.5f, 1.0f));
  world.Step();
  // A lifted finger still counts in the frame it ends, so game code can see the Ended phase.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(480, 270));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);

  // The freed id is reused; the same SDL id on another device is another finger.
  Feed(Finger(SDL_FINGERDOWN, 555, 0.1f, 0.1f));
  // Finger 555 takes the freed id 1. This one shares the number 1234 with a finger still down on
  // device 7, so the device must be part of the key for it to get id 2.
  Feed(Finger(SDL_FINGERDOWN, 1234, 0.9f, 0.9f, 8));
  world.Step();
  std::vector<int> ids;
  for (const Touch& t : Input::touches()) ids.push_back(t.fingerId);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(Feed(Finger(SDL_FINGERUP, 4242, 0, 0))) << "a finger never seen down";
}

// SDL's stick y grows downwards and the engine's upwards, so the sign turns: -32768 becomes 1 and
// 16384 becomes -0.5. Triggers keep their sign and run from 0 to 1.
TEST_F(WindowInput, ControllerSticksTriggersAndButtons) {
  struct AxisCase {
    int sdlAxis, value;
    int engineAxis;
    float expected;
  };
  const AxisCase axes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1},      {SDL_CONTROLLER_AXIS_LEFTX, -32768, 0, -1},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1, 1},     // pushed up reads positive
      {SDL_CONTROLLER_AXIS_LEFTY, 16384, 1, -0.5f},  {SDL_CONTROLLER_AXIS_RIGHTX, -16384, 3, -0.5f},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, 4, -1},    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 8, 1},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, 9, 0.5f},
  };
  for (const AxisCase& c : axes) {
    Feed(Pad(SDL_CONTROLLERAXISMOTION, c.sdlAxis, c.value));
    // The axis is read without stepping a frame, so a fed value must take effect at once.
    EXPECT_NEAR(Input::GetGamepadAxis(c.engineAxis), c.expected, 1e-3) << c.sdlAxis << " " << c.value;
  }
  // The loop leaves the left trigger at 1 and the right at 0.5, and axis 2 is their difference.
  // Reordering the trigger rows is harmless, but changing their values changes this result.
  EXPECT_NEAR(Input::GetGamepadAxis(2), 0.5f, 1e-3) << "left trigger minus right trigger";

  Feed(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y));
  Feed(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  world.Step();
  EXPECT_TRUE(Input::GetKey("JoystickButton3"));
  EXPECT_TRUE(Input::GetKey("JoystickButton13"));
  // The D-pad acts twice, as button 13 and as axis 5. Releasing it must undo both and leave button
  // 3 held.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(5), -1);
  Feed(Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  world.Step();
  EXPECT_FALSE(Input::GetKey("JoystickButton13"));
  EXPECT_TRUE(Input::GetKey("JoystickButton3"));
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(5), 0);
}

// Triggers press buttons 15 (left) and 16 (right) past half way and let go below 0.4, so a
// trigger resting near the threshold does not flicker.
TEST_F(WindowInput, TriggersHoldButtonsWithSomePlayAtTheThreshold) {
  struct Step {
    int value;  // right trigger, 0..32767
    bool held;
  };
  // As shares of 32767, 17000 is 0.52 and presses, 14000 is 0.43 and still holds, and 12000 is
  // 0.37 and lets go. Then 16000, at 0.49, does not press again although it is above the 14000
  // that held. The order of the steps is therefore part of the test.
  const Step steps[] = {{8000, false}, {17000, true}, {14000, true}, {12000, false}, {16000, false}, {32767, true}, {0, false}};
  for (const Step& st : steps) {
    Feed(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, st.value));
    world.Step();
    EXPECT_EQ(Input::GetKey("JoystickButton16"), st.held) << st.value;
    EXPECT_FALSE(Input::GetKey("JoystickButton15"));
  }
}

// A pad pulled out with the stick pushed and a button held leaves nothing pushed or held.
TEST_F(WindowInput, AnUnpluggedPadLetsGoOfEverything) {
  Feed(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, -32768));
  Feed(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
  Feed(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  world.Step();
  // These stop the test if nothing was held, since the checks after the unplug would then pass
  // without proving anything.
  ASSERT_TRUE(Input::GetKey("JoystickButton0"));
  ASSERT_TRUE(Input::GetKey("JoystickButton15"));
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // This id differs from the 0 in the events above, and the pad's input still has to be released.
  gone.cdevice.which = 12345;
  Feed(gone);
  world.Step();
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(1), 0);
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(2), 0);
  EXPECT_FALSE(Input::GetKey("JoystickButton0"));
  EXPECT_FALSE(Input::GetKey("JoystickButton15"));
  // Plugged in again, the trigger presses its button again.
  Feed(Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
  // The value is the same as before the unplug, so this works only if the trigger's pressed state
  // was forgotten too.
  world.Step();
  EXPECT_TRUE(Input::GetKey("JoystickButton15"));
}

// Each device tells the input layer it is in use (the control mode follows it); losing the
// window's focus lets go of what is held.
TEST_F(WindowInput, DevicesInUseAndFocusChanges) {
  Input& in = Input::Current();
  struct Case {
    SDL_Event event;
    InputDevice device;
  };
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  // The rows run in order on one Input, and each expects the device left by the rows before it.
  // Lifting the finger keeps Gamepad, and a stick at 3000 of 32767, about 0.09, is too slight to
  // take over from the mouse.
  const Case cases[] = {
      {Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), InputDevice::Touch},
      {Key(SDL_KEYDOWN, SDLK_a), InputDevice::KeyboardMouse},
      {Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), InputDevice::Gamepad},
      {Finger(SDL_FINGERUP, 5, 0.5f, 0.5f), InputDevice::Gamepad},  // lifting a finger is no new use
      {click, InputDevice::KeyboardMouse},
      {Pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, 3000), InputDevice::KeyboardMouse},  // a resting stick
  };
  for (const Case& c : cases) {
    Feed(c.event);
    // The device changes as the event is fed, before any frame runs.
    EXPECT_EQ(in.lastDevice(), c.device) << c.event.type;
  }
  world.Step();
  ASSERT_TRUE(Input::GetKey("A"));
  ASSERT_TRUE(Input::GetKey("JoystickButton0"));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Feed(lost);
  // The releases are checked after a step, as key changes are in the other tests.
  world.Step();
  EXPECT_FALSE(Input::GetKey("A"));
  EXPECT_FALSE(Input::GetKey("JoystickButton0"));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The slight 3000 left on the stick is cleared too, not only the buttons and keys.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(0), 0);
}

// The window's first events often come together: the pointer's place, then the focus. The
// focus lets go of what is held, not of where the pointer is, so the next move is a small one.
TEST_F(WindowInput, GainingTheFocusKeepsThePointersPlace) {
  world.Step();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 640;
  move.motion.y = 360;
  Feed(move);
  SDL_Event gained{};
  gained.type = SDL_WINDOWEVENT;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Feed(gained);
  world.Step();
  move.motion.x = 646;
  Feed(move);
  const Vec2 delta = test::StepReading(world, [] { return Input::mouseDelta(); });
  EXPECT_EQ(delta, Vec2(6, 0));
}

}  // namespace
}  // namespace cape
