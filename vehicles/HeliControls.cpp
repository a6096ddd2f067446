#include "vehicles/HeliControls.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/input/VirtualInput.h"
#include "ui/GameplayUIHandler.h"
#include "vehicles/Movement.h"

namespace cape {

CAPE_REGISTER(HeliControls) {
  b.state("move", &HeliControls::move);
  b.state("vertical", &HeliControls::vertical);
  b.state("horizontal", &HeliControls::horizontal);
  b.state("upDown", &HeliControls::upDown);
  b.state("rotate", &HeliControls::rotate);
  b.field("engineEnabled", &HeliControls::engineEnabled);
  b.state("ui", &HeliControls::ui);
}

void HeliControls::Start() {
  move = GetComponent<Movement>();
  transform().SetParent(nullptr, true);  // flies as a world root
  ui = GameplayUIHandler::Instance();
}

void HeliControls::Update() {
  if (engineEnabled) {
    const GameplayUIHandler* hud = ui.get();
    const Joystick* xz = hud ? hud->moveXZJoystick.get() : nullptr;
    const Joystick* y = hud ? hud->moveYJoystick.get() : nullptr;
    const Joystick* yaw = hud ? hud->rotateYJoystick.get() : nullptr;
    // The virtual axes: keys (engine axes) and the axes the on-screen controls press.
    const VirtualInput& pressed = VirtualInput::Layer(1);
    auto axis = [&](const char* name) { return Input::GetAxis(name) + pressed.GetAxis(name); };
    vertical = axis("Vertical") + (xz ? xz->Vertical() : 0.0f);
    horizontal = axis("Horizontal") + (xz ? xz->Horizontal() : 0.0f);
    upDown = axis("UpDown") + (y ? y->Vertical() : 0.0f);
    // Yaw: the on-screen stick, or the "HeliYaw" axis (its keys, Q / E by default, and the
    // gamepad's right stick).
    rotate = (yaw ? yaw->Horizontal() : 0.0f) + Input::GetAxis(kYawAxis);
  }
  if (Movement* m = move.get()) {
    m->vertical = vertical;
    m->horizontal = horizontal;
    m->upDown = upDown;
    m->engineEnabled = engineEnabled;
    m->rotate = Clamp(rotate, -1, 1);
  }
}

}  // namespace cape
