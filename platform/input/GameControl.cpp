#include "platform/input/GameControl.h"

#include "platform/core/Engine.h"

namespace cape {

Ref<GameControl> GameControl::instance_;

CAPE_REGISTER(GameControl) {
  b.field("controlMode", &GameControl::controlMode);
  b.field("getInVehicleButton", &GameControl::getInVehicleButton);
}

GameControl* GameControl::Instance() { return FindInstance(instance_); }

}  // namespace cape
