#pragma once
// The traffic manager of the vehicle-and-traffic kit, one per scene: holds the two cameras the
// enter/leave sequence switches between (the on-foot player camera and the vehicle camera).
#include "platform/data/Reflection.h"

namespace cape {

class VehicleCamera;

class TrafficManager : public Component {
  CAPE_COMPONENT(TrafficManager)
public:
  Ref<GameObject> playerCamera;   // the on-foot camera object, switched off while driving
  Ref<VehicleCamera> vehicleCamera;

  // The cached instance while it exists, else the first active one in the loaded scenes.
  static TrafficManager* Instance();

private:
  static Ref<TrafficManager> instance_;
};

}  // namespace cape
