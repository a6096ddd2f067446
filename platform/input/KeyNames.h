#pragma once
// The names of the keys the engine knows, SDL-like: "A".."Z", "0".."9", "Space", "Return",
// "Escape", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl",
// "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1".."F15",
// "Keypad0".."Keypad9", punctuation ("Minus", "Comma", ...), the mouse buttons "Mouse0"..
// "Mouse6" (0 left, 1 right, 2 middle) and the gamepad buttons "JoystickButton0"..
// "JoystickButton19". Each name has a fixed index for the state tables.
#include <string>
#include <string_view>
#include <vector>

namespace cape {

// Index of a key name, or -1 for a name the engine does not know. Exact, case-sensitive.
int KeyIndex(std::string_view name);
const std::string& KeyName(int index);
int KeyCount();
// The index of mouse button `button` (0..6) as a key ("Mouse0".."Mouse6"); -1 outside.
int MouseButtonKey(int button);

}  // namespace cape
