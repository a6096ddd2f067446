// The game's virtual buttons and axes: what its on-screen controls press and its components
// read on the two virtual-input layers ("Fire" is the guns' fire button). Input files may press
// only these (and the project's engine axes), so a misspelt name is refused instead of pressing
// nothing.
#include "platform/app/InputScript.h"

namespace cape {
namespace {

[[maybe_unused]] const bool kRegistered = [] {
  RegisterVirtualInputNames("button", {"Jump", "Fire1", "Fire2", "Fire3", "Fire", "Sprint", "VehicleInteraction"});
  RegisterVirtualInputNames("axis", {"Horizontal", "Vertical", "Mouse ScrollWheel", "UpDown", "HorizontalJoystick",
                                     "VerticalJoystick", "Camera X", "Camera Y", "Mouse X", "Mouse Y"});
  return true;
}();

}  // namespace
}  // namespace cape
