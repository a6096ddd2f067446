#pragma once
// The engine axes, defined in assets/project.json under "inputAxes": a list of entries, each
// one source of a named axis. Several entries may share a name (keys and a gamepad stick for
// "Horizontal"); the axis then reads the entry with the largest magnitude.
//
//   "inputAxes": [
//     {"name": "Horizontal", "negative": "LeftArrow", "positive": "RightArrow",
//      "altNegative": "A", "altPositive": "D", "gravity": 3, "sensitivity": 3, "snap": true},
//     {"name": "Horizontal", "type": "gamepad", "axis": 0, "dead": 0.19},
//     {"name": "Mouse X", "type": "mouse", "axis": "X", "sensitivity": 0.1},
//     {"name": "Jump", "positive": "Space"}
//   ]
//
// type "keys" (the default): a value in -1..1 driven by held keys (mouse and gamepad buttons
//   count as keys: "Mouse0", "JoystickButton0"). It moves towards the held direction at
//   `sensitivity` units per second and back to 0 at `gravity` units per second; with `snap`
//   a press in the opposite direction first jumps to 0. The raw value is -1, 0 or 1. An axis
//   of keys is also an engine button: held while a positive key is held.
// type "mouse": "axis" "X", "Y" or "ScrollWheel"; the value is this frame's mouse movement in
//   screen pixels (or wheel steps) times `sensitivity`.
// type "gamepad": "axis" 0..27 (0/1 left stick x/y, up and right positive); values inside
//   `dead` read 0, the rest is rescaled to reach 1 at full deflection, times `sensitivity`.
// Every type takes "invert" (negates the value). Time runs unscaled, so menus work at a time
// scale of 0.
#include <string>
#include <vector>

#include "platform/data/Codecs.h"

namespace cape {

struct AxisDefinition {
  enum class Kind { Keys, Mouse, Gamepad };
  enum MouseAxis { MouseX = 0, MouseY = 1, ScrollWheel = 2 };
  static constexpr int kGamepadAxes = 28;

  std::string name;
  Kind kind = Kind::Keys;
  // Key indices (KeyIndex), -1 for none.
  int positive = -1, negative = -1, altPositive = -1, altNegative = -1;
  float gravity = 3;      // units per second back to 0 (keys)
  float sensitivity = 3;  // keys: units per second; mouse: per pixel; gamepad: scale
  float dead = 0.001f;    // gamepad: magnitude below which the value is 0
  bool snap = false;
  bool invert = false;
  int axis = 0;  // mouse: MouseAxis; gamepad: axis index
};

// Reads and checks a list of definitions; throws DataError naming `file` and the JSON path
// below "/inputAxes".
std::vector<AxisDefinition> ReadAxisDefinitions(const Json& list, const std::string& file);
// The set used when the project defines none: Horizontal, Vertical (WASD, arrows, left
// stick), Fire1..3, Jump, Submit, Cancel, Mouse X, Mouse Y, Mouse ScrollWheel.
std::vector<AxisDefinition> DefaultAxisDefinitions();

}  // namespace cape
