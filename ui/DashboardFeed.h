#pragma once
// The link between the vehicle camera and the dashboard: sits on the vehicle camera's object,
// knows the vehicle the camera follows and hands GameUI that vehicle's readings.
//
// The vehicle is `target` when set, else the one the kit's VehicleCamera on this object follows.
// When that vehicle is a car (a CarController on it), Read copies the car's speed, gear, revs,
// gearbox mode and boost reserve into the readings below, so the dump shows what the dashboard
// shows. A vehicle without a car component (a scripted one) shows the readings set through the
// data callable SetReadings and SetGearbox.
#include "platform/data/Reflection.h"
#include "ui/DashboardSource.h"

namespace cape {

class CarController;

class DashboardFeed : public Component {
  CAPE_COMPONENT(DashboardFeed)
public:
  Ref<GameObject> target;  // the vehicle shown; empty: the vehicle camera's target, if any

  // The readings of the vehicle shown (see DashboardSource for units).
  float vehicleSpeed = 0;
  int currentGear = 0;
  bool automaticGear = false;
  bool neutralGear = false;
  float motorRPM = 0;
  float powerShift = 0;

  // The readings of the vehicle shown, refreshed from its car when it has one; false when
  // nobody drives.
  bool Read(DashboardSource& out);

  // Takes the seat: shows `vehicle` and switches this object (the vehicle camera) on.
  void Drive(GameObject* vehicle);
  // Leaves the seat: nothing shown, this object off.
  void Leave();
  void SetReadings(float speed, int gear, float rpm, float shift);
  void SetGearbox(bool automatic, bool neutral);

private:
  GameObject* Shown() const;
  void CopyFrom(const CarController& car);
};

}  // namespace cape
