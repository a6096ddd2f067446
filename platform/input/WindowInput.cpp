// The desktop window's devices as engine input: a window event listener (registered once per
// process) that turns SDL's keyboard, mouse, wheel, touch and game controller events into the
// Queue* calls of the current engine's Input.
//
//   keys        SDL keycodes by their engine names (platform/input/KeyNames.h); repeats ignored
//   mouse       window points -> screen pixels (WindowPointToScreen); SDL buttons left, right,
//               middle, X1, X2 -> engine buttons 0..4; touch-made mouse events are ignored
//               (the fingers arrive as touches)
//   wheel       steps, away from the user positive (undoing a "flipped" wheel)
//   window      every window event re-reads the drawable size into Screen
//   touch       (device, finger) pairs -> the smallest free finger id from 0; positions are
//               0..1 of the window from the top left -> screen pixels from the bottom left
//   controllers opened when added; sticks and triggers -> gamepad axes, buttons ->
//               "JoystickButtonN" (numbers below); a trigger pressed past half way also
//               holds a button (left 15, right 16); a pad unplugged lets go of all of it
//   captured    in relative mouse mode the motion arrives as QueueMouseDelta
//   focus       losing or regaining the window's focus lets go of everything held
//   devices     each key, mouse, touch or controller event tells Input which device is in use
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/Window.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"

namespace cape {

// The engine key name of an SDL keycode; nullptr for a key the engine does not know.
const char* SdlKeyName(int keycode);
// The engine gamepad axis of an SDL controller axis and the factor on its value in -1..1
// (sticks read up positive); axis -1 for an unknown one.
std::pair<int, float> SdlControllerAxis(int sdlAxis);
// The "JoystickButtonN" number of an SDL controller button; -1 for one without a number.
int SdlControllerButton(int sdlButton);
// Feeds one window event to `input`; false when the event is not one of a device it reads.
bool FeedWindowEvent(Input& input, const SDL_Event& e);
// Forgets the fingers and controller levels seen so far (a new window, tests).
void ResetWindowInput();

namespace {

constexpr float kStickRange = 32767.0f;

// Engine gamepad axes (0-based) the way the usual desktop layout numbers them.
enum GamepadAxis {
  kLeftX = 0, kLeftY = 1, kTriggers = 2, kRightX = 3, kRightY = 4, kDpadX = 5, kDpadY = 6,
  kLeftTrigger = 8, kRightTrigger = 9,
};

struct Finger {
  SDL_TouchID device;
  SDL_FingerID finger;
  int id;
};

// A trigger holds its button from kTriggerPress until it falls below kTriggerRelease.
constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.4f;
constexpr int kLeftTriggerButton = 15, kRightTriggerButton = 16;
constexpr int kPadButtons = 20;  // "JoystickButton0".."JoystickButton19"

struct State {
  std::vector<Finger> fingers;  // fingers now down
  float leftTrigger = 0, rightTrigger = 0;
  bool leftTriggerHeld = false, rightTriggerHeld = false;
  bool dpad[4] = {false, false, false, false};  // up, down, left, right
};

State& TheState() {
  static State s;
  return s;
}

int FingerId(State& s, SDL_TouchID device, SDL_FingerID finger, bool allocate) {
  for (const Finger& f : s.fingers)
    if (f.device == device && f.finger == finger) return f.id;
  if (!allocate) return -1;
  int id = 0;
  while (std::any_of(s.fingers.begin(), s.fingers.end(), [id](const Finger& f) { return f.id == id; })) ++id;
  s.fingers.push_back({device, finger, id});
  return id;
}

void ReleaseFinger(State& s, int id) {
  s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(), [id](const Finger& f) { return f.id == id; }),
                  s.fingers.end());
}

void SyncScreen(Input& input) {
  const WindowMetrics m = CurrentWindowMetrics();
  if (m.open && m.pixelWidth > 0 && m.pixelHeight > 0 &&
      (m.pixelWidth != input.screenWidth() || m.pixelHeight != input.screenHeight()))
    input.SetScreenSize(m.pixelWidth, m.pixelHeight);
}

int MouseButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

void UpdateTrigger(Input& input, float value, bool& held, int button) {
  const bool now = held ? value >= kTriggerRelease : value >= kTriggerPress;
  if (now != held) input.QueueKey("JoystickButton" + std::to_string(button), now);
  held = now;
}

void UpdateDpad(Input& input, const State& s) {
  input.SetGamepadAxis(kDpadX, (s.dpad[3] ? 1.0f : 0.0f) - (s.dpad[2] ? 1.0f : 0.0f));
  input.SetGamepadAxis(kDpadY, (s.dpad[0] ? 1.0f : 0.0f) - (s.dpad[1] ? 1.0f : 0.0f));
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterWindowEventListener([](const SDL_Event& e) {
    if (Engine* engine = Engine::CurrentOrNull())
      if (Input* input = engine->GetSystem<Input>()) FeedWindowEvent(*input, e);
  });
  return true;
}();

}  // namespace

const char* SdlKeyName(int keycode) {
  static const char* const kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kF[15] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
                                     "F9", "F10", "F11", "F12", "F13", "F14", "F15"};
  static const char* const kPad[10] = {"Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
                                       "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9"};
  if (keycode >= SDLK_a && keycode <= SDLK_z) return kLetters[keycode - SDLK_a];
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return kDigits[keycode - SDLK_0];
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return kF[keycode - SDLK_F1];
  if (keycode >= SDLK_F13 && keycode <= SDLK_F15) return kF[12 + keycode - SDLK_F13];
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return kPad[1 + keycode - SDLK_KP_1];
  switch (keycode) {
    case SDLK_KP_0: return "Keypad0";
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_DELETE: return "Delete";
    case SDLK_INSERT: return "Insert";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_PAGEDOWN: return "PageDown";
    case SDLK_UP: return "UpArrow";
    case SDLK_DOWN: return "DownArrow";
    case SDLK_LEFT: return "LeftArrow";
    case SDLK_RIGHT: return "RightArrow";
    case SDLK_LSHIFT: return "LeftShift";
    case SDLK_RSHIFT: return "RightShift";
    case SDLK_LCTRL: return "LeftControl";
    case SDLK_RCTRL: return "RightControl";
    case SDLK_LALT: return "LeftAlt";
    case SDLK_RALT: return "RightAlt";
    case SDLK_LGUI: return "LeftCommand";
    case SDLK_RGUI: return "RightCommand";
    case SDLK_CAPSLOCK: return "CapsLock";
    case SDLK_MINUS: return "Minus";
    case SDLK_EQUALS: return "Equals";
    case SDLK_LEFTBRACKET: return "LeftBracket";
    case SDLK_RIGHTBRACKET: return "RightBracket";
    case SDLK_BACKSLASH: return "Backslash";
    case SDLK_SEMICOLON: return "Semicolon";
    case SDLK_QUOTE: return "Quote";
    case SDLK_BACKQUOTE: return "BackQuote";
    case SDLK_COMMA: return "Comma";
    case SDLK_PERIOD: return "Period";
    case SDLK_SLASH: return "Slash";
    case SDLK_KP_ENTER: return "KeypadEnter";
    case SDLK_KP_PLUS: return "KeypadPlus";
    case SDLK_KP_MINUS: return "KeypadMinus";
    case SDLK_KP_MULTIPLY: return "KeypadMultiply";
    case SDLK_KP_DIVIDE: return "KeypadDivide";
    case SDLK_KP_PERIOD: return "KeypadPeriod";
    case SDLK_PAUSE: return "Pause";
    case SDLK_PRINTSCREEN: return "Print";
    default: return nullptr;
  }
}

std::pair<int, float> SdlControllerAxis(int sdlAxis) {
  switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return {kLeftX, 1};
    case SDL_CONTROLLER_AXIS_LEFTY: return {kLeftY, -1};  // SDL: down positive
    case SDL_CONTROLLER_AXIS_RIGHTX: return {kRightX, 1};
    case SDL_CONTROLLER_AXIS_RIGHTY: return {kRightY, -1};
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return {kLeftTrigger, 1};
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return {kRightTrigger, 1};
    default: return {-1, 0};
  }
}

int SdlControllerButton(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_BACK: return 6;
    case SDL_CONTROLLER_BUTTON_START: return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
    default: return -1;
  }
}

bool FeedWindowEvent(Input& input, const SDL_Event& e) {
  State& s = TheState();
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        input.ClearState();
        s = State{};
      }
      SyncScreen(input);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;
      if (e.type == SDL_KEYDOWN) input.NoteDevice(InputDevice::KeyboardMouse);
      const char* name = SdlKeyName(e.key.keysym.sym);
      return name && input.QueueKey(name, e.type == SDL_KEYDOWN);
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      if (SDL_GetRelativeMouseMode()) {
        // Window points to pixels, y up.
        const Vec2 origin = WindowPointToScreen(0, 0);
        const Vec2 moved = WindowPointToScreen(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
        input.QueueMouseDelta(moved - origin);
        input.NoteDevice(InputDevice::KeyboardMouse);
        return true;
      }
      input.QueueMouseMove(WindowPointToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      const int button = MouseButtonOf(e.button.button);
      if (button < 0) return false;
      if (e.type == SDL_MOUSEBUTTONDOWN) input.NoteDevice(InputDevice::KeyboardMouse);
      input.QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                             WindowPointToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.QueueScroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      SyncScreen(input);
      const Vec2 position{e.tfinger.x * static_cast<float>(input.screenWidth()),
                          (1.0f - e.tfinger.y) * static_cast<float>(input.screenHeight())};
      const bool began = e.type == SDL_FINGERDOWN;
      if (began) input.NoteDevice(InputDevice::Touch);
      int id = FingerId(s, e.tfinger.touchId, e.tfinger.fingerId, began);
      if (id < 0) {
        // A finger that was down before we listened: it begins here (moves) or is ignored (up).
        if (e.type == SDL_FINGERUP) return false;
        id = FingerId(s, e.tfinger.touchId, e.tfinger.fingerId, true);
        input.QueueTouch(id, TouchPhase::Began, position);
        return true;
      }
      const TouchPhase phase = began ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      input.QueueTouch(id, phase, position);
      if (e.type == SDL_FINGERUP) ReleaseFinger(s, id);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      SDL_GameControllerOpen(e.cdevice.which);  // device index; closed when removed
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
      // An unplugged pad holds nothing: its sticks rest and its buttons are let go.
      for (int a = 0; a < AxisDefinition::kGamepadAxes; ++a) input.SetGamepadAxis(a, 0);
      for (int b = 0; b < kPadButtons; ++b) {
        const std::string key = "JoystickButton" + std::to_string(b);
        if (Input::GetKey(key)) input.QueueKey(key, false);
      }
      s.leftTrigger = s.rightTrigger = 0;
      s.leftTriggerHeld = s.rightTriggerHeld = false;
      for (bool& d : s.dpad) d = false;
      input.NotePadRemoved();
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto [axis, factor] = SdlControllerAxis(e.caxis.axis);
      if (axis < 0) return false;
      const float v = std::clamp(static_cast<float>(e.caxis.value) / kStickRange, -1.0f, 1.0f) * factor;
      input.SetGamepadAxis(axis, v);
      // The shared trigger axis: left positive, right negative.
      if (axis == kLeftTrigger) {
        s.leftTrigger = v;
        UpdateTrigger(input, v, s.leftTriggerHeld, kLeftTriggerButton);
      }
      if (axis == kRightTrigger) {
        s.rightTrigger = v;
        UpdateTrigger(input, v, s.rightTriggerHeld, kRightTriggerButton);
      }
      // Resting sticks wobble: only a clear push says the pad is in use.
      if (std::fabs(v) > 0.5f) input.NoteDevice(InputDevice::Gamepad);
      if (axis == kLeftTrigger || axis == kRightTrigger) input.SetGamepadAxis(kTriggers, s.leftTrigger - s.rightTrigger);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const int b = e.cbutton.button;
      if (down) input.NoteDevice(InputDevice::Gamepad);
      if (b >= SDL_CONTROLLER_BUTTON_DPAD_UP && b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
        s.dpad[b - SDL_CONTROLLER_BUTTON_DPAD_UP] = down;
        UpdateDpad(input, s);
      }
      const int n = SdlControllerButton(b);
      return n >= 0 && input.QueueKey("JoystickButton" + std::to_string(n), down);
    }
    default: return false;
  }
}

void ResetWindowInput() { TheState() = State{}; }

}  // namespace cape
