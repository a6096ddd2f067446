#pragma once
// Reads the helicopter's on-screen joysticks and virtual axes while its engine is on and hands
// them to the flight model every frame. Its yaw also answers the engine axis kYawAxis, so the
// machine turns on a desktop and a gamepad without its on-screen stick.
#include "platform/data/Reflection.h"

namespace cape {

class Movement;
class GameplayUIHandler;

class HeliControls : public Component {
  CAPE_COMPONENT(HeliControls)
public:
  bool engineEnabled = false;  // switched by the enter/leave sequence

  // The engine axis that turns the machine without the on-screen stick (keys and right stick).
  static constexpr const char* kYawAxis = "HeliYaw";

  void Start() override;
  void Update() override;

private:
  Ref<Movement> move;
  float vertical = 0, horizontal = 0, upDown = 0, rotate = 0;
  Ref<GameplayUIHandler> ui;
};

}  // namespace cape
