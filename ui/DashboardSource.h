#pragma once
// What the dashboard shows of the driven vehicle, read once per drawn frame.
namespace cape {

struct DashboardSource {
  float vehicleSpeed = 0;      // km/h
  int currentGear = 0;         // 0 is reverse; 1 and up the forward gears
  bool automaticGear = false;  // the gearbox shifts by itself
  bool neutralGear = false;    // a manual gearbox out of gear
  float motorRPM = 0;          // revolutions per minute
  float powerShift = 0;        // 0..100, how far the engine is towards the next shift
};

}  // namespace cape
