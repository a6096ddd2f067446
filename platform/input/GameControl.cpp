/*
 * Sets controlMode from the device last used on a desktop and tells Input whether keys drive the
 * virtual buttons.
 */
#include "platform/input/GameControl.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace cape {

Ref<GameControl> GameControl::instance_;

CAPE_REGISTER(GameControl) {
  b.field("controlMode", &GameControl::controlMode);
  b.field("getInVehicleButton", &GameControl::getInVehicleButton);
}

GameControl* GameControl::Instance() { return FindInstance(instance_); }

}  // namespace cape

namespace cape {

void GameControl::Update() {
  Input& input = Input::Current();
  if (!input.desktop()) return;
  // Acts only when the count changes, so a mode set by other code stands until the next device
  // change.
  if (input.deviceGeneration() != seenDevices_) {
    seenDevices_ = input.deviceGeneration();
    switch (input.lastDevice()) {
      case InputDevice::Touch: controlMode = Touch; break;
      case InputDevice::KeyboardMouse:
      case InputDevice::Gamepad: controlMode = Keyboard; break;
      case InputDevice::None: break;
    }
  }
  input.SetKeyboardDrivesVirtual(controlMode == Keyboard);
}

// Asks for the system directly because Input::Current() throws when there is none.
void GameControl::OnDisable() {
  if (auto* input = Engine::Current().GetSystem<Input>()) input->SetKeyboardDrivesVirtual(false);
}

}  // namespace cape
