#pragma once
// The link between the vehicle camera and the dashboard: sits on the vehicle camera's object,
// knows the vehicle the camera follows and hands GameUI that vehicle's readings.
//
// The readings are this component's own fields, set by whatever drives the vehicle (the data
// callable SetReadings and SetGearbox, the runner's scripted events). When the vehicle kit's
// car component is on `target`, Read is the one place that copies its speed, gear, revs and
// gearbox mode instead.
#include "platform/data/Reflection.h"
#include "ui/DashboardSource.h"

namespace cape {

class DashboardFeed : public Component {
  CAPE_COMPONENT(DashboardFeed)
public:
  Ref<GameObject> target;  // the driven vehicle; empty: nobody drives

  // The readings of `target` (see DashboardSource for units).
  float vehicleSpeed = 0;
  int currentGear = 0;
  bool automaticGear = false;
  bool neutralGear = false;
  float motorRPM = 0;
  float powerShift = 0;

  // The driven vehicle's readings; false when there is no vehicle.
  bool Read(DashboardSource& out) const;

  // Takes the seat: follows `vehicle` and switches the camera on this object on.
  void Drive(GameObject* vehicle);
  // Leaves the seat: no vehicle, camera off.
  void Leave();
  void SetReadings(float speed, int gear, float rpm, float shift);
  void SetGearbox(bool automatic, bool neutral);
};

}  // namespace cape
