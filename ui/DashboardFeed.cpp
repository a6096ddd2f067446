#include "ui/DashboardFeed.h"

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

bool DashboardFeed::Read(DashboardSource& out) const {
  if (!target) return false;
  out.vehicleSpeed = vehicleSpeed;
  out.currentGear = currentGear;
  out.automaticGear = automaticGear;
  out.neutralGear = neutralGear;
  out.motorRPM = motorRPM;
  out.powerShift = powerShift;
  return true;
}

void DashboardFeed::Drive(GameObject* vehicle) {
  target.reset(vehicle);
  if (Camera* cam = gameObject().GetComponent<Camera>()) cam->set_enabled(static_cast<bool>(target));
}

void DashboardFeed::Leave() {
  target.reset();
  if (Camera* cam = gameObject().GetComponent<Camera>()) cam->set_enabled(false);
}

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
