/*
 * Registers the bike record's fields by name, so data can fill in the parts that DriveVehicle uses
 * for a ride.
 */
#include "vehicles/BikeComponents.h"

namespace cape {

CAPE_REGISTER(BikeComponents) {
  b.field("handleTrigger", &BikeComponents::handleTrigger);
  b.field("sitPoint", &BikeComponents::sitPoint);
  b.field("driver", &BikeComponents::driver);
  b.field("deathSoundClips", &BikeComponents::deathSoundClips);
  b.field("driving", &BikeComponents::driving);
  b.field("cameraViewSetting", &BikeComponents::cameraViewSetting);
}

}  // namespace cape
