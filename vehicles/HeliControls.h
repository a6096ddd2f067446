#pragma once
// Reads the helicopter's on-screen joysticks and virtual axes while its engine is on and hands
// them to the flight model every frame.
#include "platform/data/Reflection.h"

namespace cape {

class Movement;
class GameplayUIHandler;

class HeliControls : public Component {
  CAPE_COMPONENT(HeliControls)
public:
  bool engineEnabled = false;  // switched by the enter/leave sequence

  void Start() override;
  void Update() override;

private:
  Ref<Movement> move;
  float vertical = 0, horizontal = 0, upDown = 0, rotate = 0;
  Ref<GameplayUIHandler> ui;
};

}  // namespace cape
