#pragma once
// The browser's devices as engine input (web build only): the page canvas's touches, mouse and
// wheel, and the window's keys, turned into the Queue* calls of the current engine's Input.
//
//   touches  each browser touch identifier -> the smallest free finger id from 0, kept until
//            that touch ends or is cancelled; positions in CSS pixels of the canvas (origin top
//            left) -> screen pixels (origin bottom left) through WindowPointToScreen
//   mouse    buttons 0 left, 1 middle, 2 right (the browser's order) -> engine 0, 2, 1
//   keys     KeyboardEvent.code ("KeyA", "Digit1", "ArrowUp", "ShiftLeft", ...) -> engine key
//            names; repeats ignored
//   gamepads the Gamepad API's "standard" layout, read once a frame (PollWebGamepads), as the
//            desktop reads its controllers: sticks (up positive), triggers and the d-pad -> the
//            same engine gamepad axes, buttons -> the same "JoystickButtonN", a trigger past
//            half way also holds button 15 (left) or 16 (right); a pad gone lets go of it all
//   devices  a touch, a key or a pad in use tells Input which device is in use, so the controls
//            follow it as on the desktop (the page starts on the touch controls on a touch
//            screen, on the keyboard elsewhere)
#include <string>
#include <string_view>
#include <vector>

namespace cape {

class Input;

// The engine key name of a KeyboardEvent.code; nullptr for a key the engine does not know.
const char* WebKeyName(std::string_view code);

// Browser touch identifiers to engine finger ids.
class WebFingers {
public:
  // The finger of `identifier`; a new one (the smallest free id) when `allocate`, else -1.
  int Find(long identifier, bool allocate);
  void Release(long identifier);
  void Clear();

private:
  struct Entry {
    long identifier;
    int id;
  };
  std::vector<Entry> fingers_;
};

// One pad of the Gamepad API in its "standard" layout: axes 0..3 (left x, left y down positive,
// right x, right y down positive) and buttons 0..16 (A, B, X, Y, left and right shoulder, left
// and right trigger with their analog values, back, start, the two stick presses, d-pad up,
// down, left, right, guide).
struct WebPadSample {
  bool connected = false;
  float axes[4] = {0, 0, 0, 0};
  float value[17] = {};
  bool pressed[17] = {};
};

// What was last handed to Input, so that only changes are queued.
struct WebPadState {
  bool connected = false;
  bool held[17] = {};
  bool leftTriggerHeld = false, rightTriggerHeld = false;
};

// Hands one frame's sample of a pad to `input` (the mapping is the desktop controllers').
void FeedWebGamepad(Input& input, const WebPadSample& pad, WebPadState& last);

// Reads the browser's first connected gamepad and feeds it (web build only; elsewhere nothing).
void PollWebGamepads();

// Starts listening on the canvas `target` (a CSS selector) and the page's window; from then on
// events reach the current engine's Input. `onFirstPress` runs once, inside the first touch
// or click handler (where browsers allow audio to start).
void InstallWebInput(const std::string& target, void (*onFirstPress)());

}  // namespace cape
