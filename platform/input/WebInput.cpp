// The mapping of browser keys and touches compiles everywhere (its tests run natively); the
// listeners only in the web build.
#include "platform/input/WebInput.h"

#include <algorithm>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#endif

namespace cape {

#ifdef __EMSCRIPTEN__
namespace {

// Shared by all the listeners, which are plain functions registered without user data and so have
// to find their state here.
struct WebInputState {
  WebFingers fingers;
  void (*onFirstPress)() = nullptr;
  bool pressed = false;
};

WebInputState& TheState() {
  static WebInputState s;
  return s;
}

// Looked up afresh for every event, so the listeners hold no pointer to an engine that may since
// have gone. Null without a current engine or an Input system; the handlers then return EM_FALSE
// and leave the event to the browser.
Input* CurrentInput() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<Input>() : nullptr;
}

void FirstPress() {
  WebInputState& s = TheState();
  if (s.pressed) return;
  // Set before the callback runs, so nothing that happens inside it can start it a second time.
  s.pressed = true;
  if (s.onFirstPress) s.onFirstPress();
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  WebInputState& s = TheState();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event also lists touches that did not change. Without this test a resting finger would
    // be queued again under another finger's phase, for example ended when only its neighbour
    // lifted.
    if (!t.isChanged) continue;
    const Vec2 at = WindowPointToScreen(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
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
        // A touch that was never given a finger has nothing to end, and no id is taken for it.
        if (id < 0) break;
        input->QueueTouch(id, type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended : TouchPhase::Canceled, at);
        // Released only after its last phase is queued, since this frees the id. With fingers 0
        // and 1 down, lifting 0 lets the next touch become 0 while the other stays 1.
        s.fingers.Release(t.identifier);
        break;
      }
      default: break;
    }
  }
  // Waits for the release because browsers accept the end of a touch as a user gesture that may
  // start audio, but not its start. A cancelled touch does not count.
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) FirstPress();
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

// Swaps middle and right, passes 3 to 6 through unchanged and gives -1 above that, which makes
// OnMouse leave the event to the browser.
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
  // Moves are handled before the button is looked at, because a move event's button field names no
  // pressed button.
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    input->QueueMouseMove(at);
    return EM_TRUE;
  }
  const int button = EngineButton(e->button);
  if (button < 0) return EM_FALSE;
  input->QueueMouseButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, at);
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) FirstPress();
  return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  // Lines or pages as steps; pixels in steps of about three lines. Away from the user positive.
  const double scale = e->deltaMode == DOM_DELTA_PIXEL ? 1.0 / 48.0 : e->deltaMode == DOM_DELTA_LINE ? 1.0 / 3.0 : 1.0;
  // Browsers count scrolling down as positive, so y is negated while x keeps its sign. A pixel
  // deltaY of 96 becomes -2 steps; a line deltaY of -3 becomes 1.
  input->QueueScroll(Vec2(static_cast<float>(e->deltaX * scale), static_cast<float>(-e->deltaY * scale)));
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  Input* input = CurrentInput();
  if (!input) return EM_FALSE;
  // The code names the key's place on the keyboard, not the letter printed on it: the key marked A
  // on a French layout arrives as "KeyQ" and reads as "Q".
  const char* name = WebKeyName(e->code);
  if (!name) return EM_FALSE;  // the browser keeps its own keys
  // A repeat is not queued but is still consumed below, so holding an arrow key or Space does not
  // scroll the page.
  if (!e->repeat) input->QueueKey(name, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

}  // namespace
#endif  // __EMSCRIPTEN__

int WebFingers::Find(long identifier, bool allocate) {
  for (const Entry& f : fingers_)
    if (f.identifier == identifier) return f.id;
  if (!allocate) return -1;
  // Counts up past the ids in use, whatever their order in the list: with 0 and 2 taken, the new
  // finger gets 1.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Entry& f) { return f.id == id; })) ++id;
  fingers_.push_back({identifier, id});
  return id;
}

void WebFingers::Release(long identifier) {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [identifier](const Entry& f) { return f.identifier == identifier; }),
                 fingers_.end());
}

void WebFingers::Clear() { fingers_.clear(); }

// Tries the patterned names first, then the table. The result points to a string literal, so it
// stays valid and the caller never frees it.
const char* WebKeyName(std::string_view code) {
  static const char* const kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kF[15] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
                                     "F9", "F10", "F11", "F12", "F13", "F14", "F15"};
  static const char* const kPad[10] = {"Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
                                       "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9"};
  // Gives what follows the prefix, or an empty view when the code does not start with it. The size
  // checks below reject both an empty rest and a longer one, so "NumpadAdd" falls through to the
  // table.
  auto after = [&](std::string_view prefix) -> std::string_view {
    return code.substr(0, prefix.size()) == prefix ? code.substr(prefix.size()) : std::string_view();
  };
  if (auto rest = after("Key"); rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') return kLetters[rest[0] - 'A'];
  if (auto rest = after("Digit"); rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return kDigits[rest[0] - '0'];
  if (auto rest = after("Numpad"); rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return kPad[rest[0] - '0'];
  if (code.size() >= 2 && code[0] == 'F' && code.size() <= 3) {
    int n = 0;
    // A character that is not a digit drives n negative, and with at most two characters it cannot
    // climb back into range. "F12" goes 1, then 12, and picks kF[11]; "F0" and "F16" fail the
    // range check.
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

#ifdef __EMSCRIPTEN__
// Keys are heard on the window because a canvas receives key events only while it has focus.
// Installing again replaces the callback but does not reset the pressed flag, so a callback given
// after the first press does not run.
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
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
}

#endif  // __EMSCRIPTEN__

}  // namespace cape
