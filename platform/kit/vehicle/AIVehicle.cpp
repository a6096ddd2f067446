#include "platform/kit/vehicle/AIVehicle.h"

namespace cape {

CAPE_REGISTER(AIVehicle) {
  b.field("vehicleStatus", &AIVehicle::vehicleStatus);
  b.field("driving", &AIVehicle::driving);
  b.op("StopDriving", &AIVehicle::StopDriving);
}

void AIVehicle::StopDriving() {
  vehicleStatus = EmptyOn;
  driving = false;
}

}  // namespace cape
