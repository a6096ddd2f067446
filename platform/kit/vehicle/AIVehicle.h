#pragma once
// The traffic side of a vehicle: who drives it. The enter/leave sequence, vehicle health and
// the traffic manager set `vehicleStatus`; the car controller reads it to know whether the
// player's controls steer it and whether it may fall asleep while parked.
#include "platform/data/Reflection.h"

namespace cape {

class AIVehicle : public Component {
  CAPE_COMPONENT(AIVehicle)
public:
  enum Status { EmptyOff = 0, EmptyOn = 1, DrivenByAI = 2, DrivenByPlayer = 3 };

  int vehicleStatus = EmptyOff;  // Status
  bool driving = false;          // a driver character sits in it and drives

  bool drivenByPlayer() const { return vehicleStatus == DrivenByPlayer; }
  // Someone leaves (or is knocked out of) the car: the engine keeps running, nobody drives.
  void StopDriving();
};

}  // namespace cape
