#pragma once
// The player's key bindings: named actions, each held by a short list of keys (keyboard keys,
// mouse buttons and gamepad buttons by their engine names, platform/input/KeyNames.h). They
// are data, under "bindings" in assets/project.json:
//
//   "bindings": [
//     {"action": "MoveForward", "label": "Move forward", "axis": "Vertical", "direction": 1,
//      "keys": ["W", "UpArrow"]},
//     {"action": "Jump", "label": "Jump", "keys": ["Space", "JoystickButton0"], "virtual": true},
//     {"action": "HeliUp", "label": "Helicopter up", "axis": "UpDown", "direction": 1,
//      "keys": ["Space"], "context": "vehicle"}
//   ]
//
// An action with "axis" drives one direction (+1 or -1) of that engine axis of keys; the others
// are engine buttons of their own name (Input::GetButton("Jump")). A "virtual" action also
// presses the virtual button of its name on layer 1 while the keyboard drives the game, so
// code that reads only the virtual layer (on-screen buttons) answers the keys too; "presses"
// names the virtual buttons instead when they are others or more than one (melee and the
// guns' fire on one key: "presses": ["Fire3", "Fire"]). "fixed"
// actions are shown but cannot be rebound. Two actions may share a key only when their
// "context"s differ and neither is "any" (the default): on foot and in a vehicle, for example.
//
// Slots: an action has as many key slots as its default list (at least kMinSlots); an empty
// slot reads -1. Rebinding never lets two actions of one context share a key: it is refused
// with a message naming the other action.
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Codecs.h"
#include "platform/input/InputAxes.h"

namespace cape {

// A key as a player reads it: "Space", "Left mouse", "Pad A", "Pad RT".
std::string KeyDisplayName(int key);

struct BindingAction {
  std::string action;   // engine button name, or the name the axis direction is known by
  std::string label;    // what the controls page shows
  std::string axis;     // empty: a button
  int direction = 0;    // +1 / -1 along `axis`
  std::string context = "any";
  bool virtualButton = false;
  std::vector<std::string> presses;  // the virtual buttons it presses (its own name by default)
  bool fixed = false;
  std::vector<int> keys;      // key indices per slot, -1 for an empty slot
  std::vector<int> defaults;  // as the data gave them
};

class InputBindings {
public:
  static constexpr int kMinSlots = 3;

  // Reads and checks the list; throws DataError naming `file` and the place below "/bindings".
  static std::vector<BindingAction> Read(const Json& list, const std::string& file);

  void Install(std::vector<BindingAction> actions);
  const std::vector<BindingAction>& actions() const { return actions_; }
  const BindingAction* Find(std::string_view action) const;

  // Puts `key` (a key index, or -1 to clear) into slot `slot` of `action`. Returns an empty
  // string when done, else why it was refused (unknown action or slot, a fixed action, a key
  // the window keeps for itself, or a key another action of the same context holds).
  std::string Rebind(std::string_view action, int slot, int key);
  // The action of the same context (or "any") that holds `key`, other than `except`.
  const BindingAction* Holder(int key, const BindingAction& except) const;
  void ResetToDefaults();
  // Bumped by every change, so the input layer knows when to rebuild its axes.
  int generation() const { return generation_; }

  // The engine axis entries that carry the bindings: one entry of keys per button action and
  // slot; per bound axis and slot, one entry holding both directions' keys of that slot.
  std::vector<AxisDefinition> AxisDefinitions() const;

  // Keys the window keeps (F3 statistics, F11 full screen, F12 screenshot): never bound.
  static bool Reserved(int key);

private:
  std::vector<BindingAction> actions_;
  int generation_ = 0;
};

}  // namespace cape
