/*
 * Supplies the dashboard with the readings of one vehicle. Read finds the vehicle through Shown,
 * refreshes the readings held here from its CarController when it has one, and copies them out.
 * Drive and Leave choose the vehicle and switch the Camera on this object, while SetReadings and
 * SetGearbox fill the same readings by hand for a vehicle without a car component.
 */
#include "ui/DashboardFeed.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/VehicleCamera.h"
#include "platform/render/Camera.h"

namespace cape {

CAPE_REGISTER(DashboardFeed) {
  b.field("target", &DashboardFeed::target);
  b.field("vehicleSpeed", &DashboardFeed::vehicleSpeed);
  b.field("currentGear", &DashboardFeed::currentGear);
  b.field("automaticGear", &DashboardFeed::automaticGear);
  b.field("neutralGear", &DashboardFeed::neutralGear);
  b.field("motorRPM", &DashboardFeed::motorRPM);
  b.field("powerShift", &DashboardFeed::powerShift);
  b.op("Drive", &DashboardFeed::Drive);
  b.op("Leave", &DashboardFeed::Leave);
  b.op("SetReadings", &DashboardFeed::SetReadings);
  b.op("SetGearbox", &DashboardFeed::SetGearbox);
}

// An explicit target wins over the one the vehicle camera follows; null means there is neither.
GameObject* DashboardFeed::Shown() const {
  if (target) return target.get();
  if (const VehicleCamera* cam = gameObject().GetComponent<VehicleCamera>())
    if (Transform* t = cam->target.get()) return &t->gameObject();
  return nullptr;
}

void DashboardFeed::CopyFrom(const CarController& car) {
  // The speedometer reads the size of the speed: backing up at 12 km/h reads 12.
  vehicleSpeed = std::abs(car.vehicleSpeed);
  // The car counts reverse as -1 and neutral as 0; the dashboard's gear 0 is reverse and
  // neutral is the flag.
  currentGear = car.currentGear < 0 ? 0 : car.currentGear;
  automaticGear = car.automaticGear;
  neutralGear = car.neutralGear;
  motorRPM = car.motorRPM;
  powerShift = car.powerShift;
}

// On false, out is left untouched. A vehicle with no CarController still counts when it was set as
// target, and then the stored readings go out unchanged; for a car, CopyFrom overwrites whatever
// SetReadings stored.
bool DashboardFeed::Read(DashboardSource& out) {
  GameObject* vehicle = Shown();
  if (!vehicle) return false;
  if (const CarController* car = vehicle->GetComponent<CarController>()) CopyFrom(*car);
  else if (!target) return false;  // followed by the camera but not a car (the helicopter)
  out.vehicleSpeed = vehicleSpeed;
  out.currentGear = currentGear;
  out.automaticGear = automaticGear;
  out.neutralGear = neutralGear;
  out.motorRPM = motorRPM;
  out.powerShift = powerShift;
  return true;
}

// A null vehicle clears the target and disables the camera, but leaves the object's active state
// alone.
void DashboardFeed::Drive(GameObject* vehicle) {
  target.reset(vehicle);
  if (Camera* cam = gameObject().GetComponent<Camera>()) cam->set_enabled(static_cast<bool>(target));
  if (target) gameObject().SetActive(true);
}

// GameUI judges driving by whether its vehicle camera is active and enabled, so disabling the
// camera is what ends the dashboard there.
void DashboardFeed::Leave() {
  target.reset();
  if (Camera* cam = gameObject().GetComponent<Camera>()) cam->set_enabled(false);
}

// Values are stored as given, without the conversions of CopyFrom: gear must already use the
// dashboard's numbering, with 0 for reverse, and speed should be a size without sign.
void DashboardFeed::SetReadings(float speed, int gear, float rpm, float shift) {
  vehicleSpeed = speed;
  currentGear = gear;
  motorRPM = rpm;
  powerShift = shift;
}

void DashboardFeed::SetGearbox(bool automatic, bool neutral) {
  automaticGear = automatic;
  neutralGear = neutral;
}

}  // namespace cape
