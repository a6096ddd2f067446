/*
 * Registers the car record's fields by name; DriveVehicle takes the parts from the record and
 * writes `driver` and `driving` back.
 */
#include "vehicles/CarComponents.h"

namespace cape {

CAPE_REGISTER(CarComponents) {
  b.field("handleTrigger", &CarComponents::handleTrigger);
  b.field("door", &CarComponents::door);
  b.field("sitPoint", &CarComponents::sitPoint);
  b.field("driver", &CarComponents::driver);
  b.field("deathSoundClips", &CarComponents::deathSoundClips);
  b.field("cameraViewSetting", &CarComponents::cameraViewSetting);
  b.field("driving", &CarComponents::driving);
}

}  // namespace cape
