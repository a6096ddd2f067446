#pragma once
// The global control object of the vehicle-and-traffic kit: a scene singleton saying how the
// player steers (controlMode: keyboard 1, touch 2) and which object is the on-screen
// get-in-vehicle button.
//
// On a desktop the mode follows the device in use: keyboard and mouse from the start on a
// machine without a touch screen, touch from the first touch, keyboard again from the first key,
// mouse button or gamepad button. Without a desktop (headless runs, tests) the scene's value
// stands. While the mode is keyboard on a desktop, the keys drive the virtual buttons
// (Input::SetKeyboardDrivesVirtual).
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class GameControl : public Component {
  CAPE_COMPONENT(GameControl)
public:
  enum ControlMode { Keyboard = 1, Touch = 2 };

  IntIn<Keyboard, Touch> controlMode{Touch};  // scenes for desktop set 1
  Ref<GameObject> getInVehicleButton;

  // The cached instance while it exists, else the first active one in the loaded scenes.
  static GameControl* Instance();

  void Update() override;
  void OnDisable() override;

private:
  static Ref<GameControl> instance_;
  int seenDevices_ = -1;  // Input::deviceGeneration() last followed
};

}  // namespace cape
