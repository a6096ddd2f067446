// The mapping of browser keys and touches compiles everywhere (its tests run natively); the
// listeners only in the web build.
#include "platform/input/WebInput.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/input/Input.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#endif

namespace cape {

#ifdef __EMSCRIPTEN__
namespace {

// The browser callbacks share this state, since each is registered with a null user pointer.
// `pressed` goes from false to true once and is not reset here, even by a second InstallWebInput.
struct WebInputState {
  WebFingers fingers;
  void (*onFirstPress)() = nullptr;
  bool pressed = false;
  std::string target;  // the canvas's selector, for the pointer lock
};

// Built on the first call and kept from then on, so callbacks and InstallWebInput see the same
// instance.
WebInputState& TheState() {
  static WebInputState s;
  return s;
}

// Looked up again for each event instead of being stored, so a callback cannot hold on to the
// input of an engine that is gone. Null means no engine or no input system; the handlers then
// leave the event to the browser.
Input* CurrentInput() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<Input>() : nullptr;
}

// The flag is set before the callback runs, so a nested call returns at once and the callback runs
// at most once. Mouse and touch releases lead here; keys do not.
void FirstPress() {
  WebInputState& s = TheState();
  if (s.pressed) return;
  s.pressed = true;
  if (s.onFirstPress) s.onFirstPress();
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  WebInputState& s = TheState();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event also lists fingers that did not change. Without this test, a second finger landing
    // would queue another Began for the first one.
    if (!t.isChanged) continue;
    const Vec2 at = WindowPointToScreen(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        input->NoteDevice(InputDevice::Touch);  // back to the on-screen controls
        // Finds or assigns the small id that the finger keeps until its end or cancel; the
        // browser's own identifier does not go into Input.
        input->QueueTouch(s.fingers.Find(t.identifier, true), TouchPhase::Began, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: {
        int id = s.fingers.Find(t.identifier, false);
        // A touch that began before the page listened begins here.
        if (id < 0) input->QueueTouch(id = s.fingers.Find(t.identifier, true), TouchPhase::Began, at);
        else input->QueueTouch(id, TouchPhase::Moved, at);
        break;
      }
      case EMSCRIPTEN_EVENT_TOUCHEND:
      case EMSCRIPTEN_EVENT_TOUCHCANCEL: {
        const int id = s.fingers.Find(t.identifier, false);
        // An end for a finger that was never seen is dropped, so no Ended or Canceled is queued
        // without a Began.
        if (id < 0) break;
        input->QueueTouch(id, type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended : TouchPhase::Canceled, at);
        // Released only after the event is queued with its id; from here on the next new finger
        // may get the same id.
        s.fingers.Release(t.identifier);
        break;
      }
      default: break;
    }
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) FirstPress();
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

// Browsers number the middle button 1 and the right one 2, the engine the other way round, so
// these two swap. 3 to 6 pass unchanged; anything higher gives -1, which OnMouse leaves to the
// browser.
int EngineButton(unsigned short browserButton) {
  switch (browserButton) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return browserButton <= 6 ? browserButton : -1;
  }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  const Vec2 at = WindowPointToScreen(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // A locked pointer stands still and only its motion counts (up and right positive), as the
    // desktop window's relative mode.
    if (input->pointerCaptured()) input->QueueMouseDelta(Vec2(static_cast<float>(e->movementX), static_cast<float>(-e->movementY)));
    else input->QueueMouseMove(at);
    return EM_TRUE;
  }
  const int button = EngineButton(e->button);
  if (button < 0) return EM_FALSE;
  // The game wants the pointer for looking and the page does not have it: a press on the canvas
  // takes it (browsers give the lock only in answer to the player's own press).
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !input->pointerCaptured())
    if (Engine* engine = Engine::CurrentOrNull(); engine && engine->app().cursorLocked)
      emscripten_request_pointerlock(TheState().target.c_str(), EM_FALSE);
  // The press that asks for the lock is still queued as an ordinary press. Capture starts only
  // when OnPointerLock hears of it, so until then moves stay absolute.
  input->QueueMouseButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, at);
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) FirstPress();
  return EM_TRUE;
}

// The captured flag follows what the browser reports, not what OnMouse requested: a refused
// request leaves it false, and a lock the browser ends by itself clears it. OnMouse uses the flag
// to choose between movement and position.
EM_BOOL OnPointerLock(int, const EmscriptenPointerlockChangeEvent* e, void*) {
  if (Input* input = CurrentInput()) input->SetPointerCaptured(e->isActive);
  return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  // Lines or pages as steps; pixels in steps of about three lines. Away from the user positive.
  const double scale = e->deltaMode == DOM_DELTA_PIXEL ? 1.0 / 48.0 : e->deltaMode == DOM_DELTA_LINE ? 1.0 / 3.0 : 1.0;
  // Only y is negated, as browsers count scrolling down as positive. A pixel deltaY of -96 gives
  // +2 steps, a line deltaY of 3 gives -1.
  input->QueueScroll(Vec2(static_cast<float>(e->deltaX * scale), static_cast<float>(-e->deltaY * scale)));
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  // `code` names the physical key, not the character it types, so bindings keep their place on
  // other keyboard layouts.
  const char* name = WebKeyName(e->code);
  if (!name) return EM_FALSE;  // the browser keeps its own keys
  if (!e->repeat && type == EMSCRIPTEN_EVENT_KEYDOWN) input->NoteDevice(InputDevice::KeyboardMouse);
  // Auto-repeat is not queued, but the handler still returns EM_TRUE for it, so a held Space or
  // arrow key does not scroll the page.
  if (!e->repeat) input->QueueKey(name, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

}  // namespace
#endif  // __EMSCRIPTEN__

// Returns the id of a known finger whatever `allocate` says; an unknown one gets -1 or, with
// `allocate`, a new entry.
int WebFingers::Find(long identifier, bool allocate) {
  for (const Entry& f : fingers_)
    if (f.identifier == identifier) return f.id;
  if (!allocate) return -1;
  // Takes the lowest id not in use: with 0 and 1 down and 0 lifted, the next finger gets 0 again.
  // Ids thus stay below the largest number of fingers held at once.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Entry& f) { return f.id == id; })) ++id;
  fingers_.push_back({identifier, id});
  return id;
}

// Frees the finger's id for reuse; an unknown identifier changes nothing.
void WebFingers::Release(long identifier) {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [identifier](const Entry& f) { return f.identifier == identifier; }),
                 fingers_.end());
}

// Forgets the fingers without queueing any event. In OnTouch, a later move of such a finger then
// starts it anew with Began, and a later end is dropped.
void WebFingers::Clear() { fingers_.clear(); }

// Tries the regular families first (letters, digits, keypad digits, F keys), then the table of
// single names. The result points to static text, so it stays valid after `code` is gone; null
// means the engine has no name for the key.
const char* WebKeyName(std::string_view code) {
  static const char* const kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kF[15] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
                                     "F9", "F10", "F11", "F12", "F13", "F14", "F15"};
  static const char* const kPad[10] = {"Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
                                       "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9"};
  // Gives what follows the prefix, or an empty view when the prefix does not match; the callers'
  // test for a length of 1 rejects both that and longer rests. "NumpadEnter" leaves "Enter" and so
  // goes on to the table.
  auto after = [&](std::string_view prefix) -> std::string_view {
    return code.substr(0, prefix.size()) == prefix ? code.substr(prefix.size()) : std::string_view();
  };
  if (auto rest = after("Key"); rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') return kLetters[rest[0] - 'A'];
  if (auto rest = after("Digit"); rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return kDigits[rest[0] - '0'];
  if (auto rest = after("Numpad"); rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return kPad[rest[0] - '0'];
  if (code.size() >= 2 && code[0] == 'F' && code.size() <= 3) {
    int n = 0;
    // A character that is no digit drives `n` so far below zero that a following digit cannot
    // bring it back: "Fx1" gives -100, then -999. "F12" gives 1, then 12; "F16" is out of range
    // and ends as null.
    for (char c : code.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -100;
    if (n >= 1 && n <= 15) return kF[n - 1];
  }
  static const std::pair<const char*, const char*> kNamed[] = {
      {"Space", "Space"}, {"Enter", "Return"}, {"Escape", "Escape"}, {"Tab", "Tab"}, {"Backspace", "Backspace"},
      {"Delete", "Delete"}, {"Insert", "Insert"}, {"Home", "Home"}, {"End", "End"}, {"PageUp", "PageUp"},
      {"PageDown", "PageDown"}, {"ArrowUp", "UpArrow"}, {"ArrowDown", "DownArrow"}, {"ArrowLeft", "LeftArrow"},
      {"ArrowRight", "RightArrow"}, {"ShiftLeft", "LeftShift"}, {"ShiftRight", "RightShift"},
      {"ControlLeft", "LeftControl"}, {"ControlRight", "RightControl"}, {"AltLeft", "LeftAlt"},
      {"AltRight", "RightAlt"}, {"MetaLeft", "LeftCommand"}, {"MetaRight", "RightCommand"},
      {"CapsLock", "CapsLock"}, {"Minus", "Minus"}, {"Equal", "Equals"}, {"BracketLeft", "LeftBracket"},
      {"BracketRight", "RightBracket"}, {"Backslash", "Backslash"}, {"Semicolon", "Semicolon"},
      {"Quote", "Quote"}, {"Backquote", "BackQuote"}, {"Comma", "Comma"}, {"Period", "Period"},
      {"Slash", "Slash"}, {"NumpadEnter", "KeypadEnter"}, {"NumpadAdd", "KeypadPlus"},
      {"NumpadSubtract", "KeypadMinus"}, {"NumpadMultiply", "KeypadMultiply"}, {"NumpadDivide", "KeypadDivide"},
      {"NumpadDecimal", "KeypadPeriod"}, {"Pause", "Pause"}, {"PrintScreen", "Print"}};
  for (auto& [browser, engine] : kNamed)
    if (code == browser) return engine;
  return nullptr;
}

namespace {
// The engine gamepad axes and buttons as the desktop numbers them (platform/input/WindowInput.cpp).
constexpr int kLeftX = 0, kLeftY = 1, kTriggers = 2, kRightX = 3, kRightY = 4, kDpadX = 5, kDpadY = 6;
// Each trigger has an axis of its own besides the shared kTriggers axis.
constexpr int kLeftTrigger = 8, kRightTrigger = 9;
constexpr int kLeftTriggerButton = 15, kRightTriggerButton = 16;
// Two thresholds keep a trigger resting near the limit from flickering: at 0.45 a released trigger
// stays released and a held one stays held.
constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.4f;
// "JoystickButtonN" of each standard button; -1 for the triggers (held through their values).
constexpr int kButtonNumber[17] = {0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 11, 12, 13, 14, 10};
// Positions in the sample's 17 buttons, not engine numbers; kButtonNumber translates those.
constexpr int kLeftTriggerIndex = 6, kRightTriggerIndex = 7;
constexpr int kUp = 12, kDown = 13, kLeft = 14, kRight = 15;

std::string PadKey(int n) { return "JoystickButton" + std::to_string(n); }

// Turns an analog value into key events, queued only when the state changes. `held` is the
// caller's memory between polls and also selects the threshold.
void Trigger(Input& input, float value, bool& held, int button) {
  const bool now = held ? value >= kTriggerRelease : value >= kTriggerPress;
  if (now != held) input.QueueKey(PadKey(button), now);
  held = now;
}
}  // namespace

// Compares the sample with the previous one in `last`: axes are set on every call, while buttons
// are queued only when they change. The caller must therefore pass the same `last` each time.
void FeedWebGamepad(Input& input, const WebPadSample& pad, WebPadState& last) {
  if (!pad.connected) {
    if (!last.connected) return;
    // A pad gone holds nothing: its sticks rest and its buttons are let go.
    for (int a = 0; a < AxisDefinition::kGamepadAxes; ++a) input.SetGamepadAxis(a, 0);
    for (int b = 0; b < 17; ++b)
      if (last.held[b] && kButtonNumber[b] >= 0) input.QueueKey(PadKey(kButtonNumber[b]), false);
    if (last.leftTriggerHeld) input.QueueKey(PadKey(kLeftTriggerButton), false);
    if (last.rightTriggerHeld) input.QueueKey(PadKey(kRightTriggerButton), false);
    // Clearing the state also clears `connected`, so later polls without a pad return early and
    // the releases are queued once.
    last = WebPadState{};
    input.NotePadRemoved();
    return;
  }
  last.connected = true;
  // A value that is not finite becomes 0 first, because std::clamp would let a NaN through.
  auto clamp = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f); };
  // Browsers report stick y positive downwards; the engine's axes are positive upwards, hence the
  // two negations.
  const float sticks[4] = {clamp(pad.axes[0]), -clamp(pad.axes[1]), clamp(pad.axes[2]), -clamp(pad.axes[3])};
  const int stickAxis[4] = {kLeftX, kLeftY, kRightX, kRightY};
  bool inUse = false;
  for (int i = 0; i < 4; ++i) {
    input.SetGamepadAxis(stickAxis[i], sticks[i]);
    inUse |= std::fabs(sticks[i]) > 0.5f;  // resting sticks wobble: only a clear push counts
  }
  const float left = std::clamp(pad.value[kLeftTriggerIndex], 0.0f, 1.0f);
  const float right = std::clamp(pad.value[kRightTriggerIndex], 0.0f, 1.0f);
  input.SetGamepadAxis(kLeftTrigger, left);
  input.SetGamepadAxis(kRightTrigger, right);
  // The shared axis runs from 1 (left fully pulled) to -1 (right fully pulled); equal pulls cancel
  // to 0.
  input.SetGamepadAxis(kTriggers, left - right);
  Trigger(input, left, last.leftTriggerHeld, kLeftTriggerButton);
  Trigger(input, right, last.rightTriggerHeld, kRightTriggerButton);
  inUse |= left > 0.5f || right > 0.5f;
  // Opposite directions pressed together cancel to 0. The D-pad also reaches the game as buttons
  // 11 to 14 through the loop below.
  input.SetGamepadAxis(kDpadX, (pad.pressed[kRight] ? 1.0f : 0.0f) - (pad.pressed[kLeft] ? 1.0f : 0.0f));
  input.SetGamepadAxis(kDpadY, (pad.pressed[kUp] ? 1.0f : 0.0f) - (pad.pressed[kDown] ? 1.0f : 0.0f));
  for (int b = 0; b < 17; ++b) {
    const bool now = pad.pressed[b];
    // Only a new press counts as use here, so a button merely kept down does not claim the device
    // again on each poll, unlike a stick or trigger held past 0.5.
    if (now && !last.held[b]) inUse = true;
    // The two trigger entries are -1 and skipped, as Trigger has already queued their keys; their
    // state is still remembered below.
    if (now != last.held[b] && kButtonNumber[b] >= 0) input.QueueKey(PadKey(kButtonNumber[b]), now);
    last.held[b] = now;
  }
  if (inUse) input.NoteDevice(InputDevice::Gamepad);
}

#ifdef __EMSCRIPTEN__
void PollWebGamepads() {
  // Kept between polls. When there is no input system the function returns without touching it, so
  // changes made meanwhile are noticed at the next poll that has one.
  static WebPadState last;
  Input* input = CurrentInput();
  if (!input) return;
  WebPadSample pad;
  // The browser's gamepad data must be sampled before the count and status calls can read it.
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    const int count = emscripten_get_num_gamepads();
    // The first connected pad is used and the others are ignored.
    for (int i = 0; i < count && !pad.connected; ++i) {
      EmscriptenGamepadEvent e;
      if (emscripten_get_gamepad_status(i, &e) != EMSCRIPTEN_RESULT_SUCCESS || !e.connected) continue;
      pad.connected = true;
      // Pads may have fewer axes or buttons than the sample holds; the rest keep their initial
      // values.
      for (int a = 0; a < 4 && a < e.numAxes; ++a) pad.axes[a] = static_cast<float>(e.axis[a]);
      for (int b = 0; b < 17 && b < e.numButtons; ++b) {
        pad.value[b] = static_cast<float>(e.analogButton[b]);
        pad.pressed[b] = e.digitalButton[b] != 0;
      }
    }
  }
  // `last` is not tied to one pad: if another takes over between polls, the comparison lets go of
  // buttons the new one does not hold.
  FeedWebGamepad(*input, pad, last);
}
#else
// Lets native code call the poll without its own platform check.
void PollWebGamepads() {}
#endif  // __EMSCRIPTEN__

#ifdef __EMSCRIPTEN__
void InstallWebInput(const std::string& target, void (*onFirstPress)()) {
  WebInputState& s = TheState();
  s.onFirstPress = onFirstPress;
  const char* t = target.c_str();
  emscripten_set_touchstart_callback(t, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(t, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(t, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(t, nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(t, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(t, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(t, nullptr, EM_TRUE, OnMouse);
  emscripten_set_wheel_callback(t, nullptr, EM_TRUE, OnWheel);
  // Copied because OnMouse needs the selector long after this call, when it requests the pointer
  // lock.
  s.target = target;
  // The browser announces lock changes on the document, not on the canvas.
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnPointerLock);
  // Keys are heard on the window, so they arrive even when the canvas does not have the page's
  // focus.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
}

#endif  // __EMSCRIPTEN__

}  // namespace cape
