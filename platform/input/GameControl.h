#pragma once
// The global control object of the vehicle-and-traffic kit: a scene singleton saying how the
// player steers (controlMode: keyboard 1, touch 2) and which object is the on-screen
// get-in-vehicle button.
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

private:
  static Ref<GameControl> instance_;
};

}  // namespace cape
