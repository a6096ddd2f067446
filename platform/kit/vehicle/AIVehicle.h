#pragma once
// The traffic side of a vehicle: who drives it, and the AI driver that follows the way-point
// nodes of its lane while it is driven by AI. The enter/leave sequence, vehicle health and the
// traffic manager set `vehicleStatus`; the car controller reads it to know whether the player's
// controls steer it and whether it may fall asleep while parked.
//
// The AI driver steers towards `currentNode`, takes the next node once within nodeReachDistance,
// picks a random exit at a junction, slows down for junctions and sharp turns, and brakes and
// waits for anything within brakeDistance ahead of its bumper (or while forceBrake is set).
//
// A vehicle that carries a PursuitRoute (a police car) is driven differently: its horn sound
// loops on `sirenSource` for its whole life, and it takes each next node from the route's list
// instead of following its lane.
#include "platform/data/Codecs.h"
#include "platform/data/Reflection.h"

namespace cape {

class AudioSource;
class CarController;

class AIVehicle : public Component {
  CAPE_COMPONENT(AIVehicle)
public:
  enum Status { EmptyOff = 0, EmptyOn = 1, DrivenByAI = 2, DrivenByPlayer = 3 };

  int vehicleStatus = EmptyOff;  // Status
  bool driving = false;          // a driver character sits in it and drives

  Ref<Transform> currentNode;     // the way-point node or junction driven to
  float cruiseSpeed = 40;         // km/h on a free lane
  float junctionSpeed = 15;       // km/h into junctions and sharp turns
  float nodeReachDistance = 4;    // metres: closer than this, the next node is taken
  float brakeDistance = 12;       // metres of clear lane wanted ahead of the bumper
  float frontOffset = 2.3f;       // metres from the origin to the front bumper
  LayerMask obstacleLayers{(1 << 0) | (1 << 12) | (1 << 13)};  // Default, Characters, Vehicles
  bool forceBrake = false;        // stop and wait whatever lies ahead
  Ref<AudioSource> sirenSource;   // where a pursuit vehicle's horn sound loops (its siren)

  bool drivenByPlayer() const { return vehicleStatus == DrivenByPlayer; }
  // Someone leaves (or is knocked out of) the car: the engine keeps running, nobody drives.
  void StopDriving();
  bool blocked() const { return blocked_; }

  void Start() override;
  void Update() override;

private:
  void Drive();
  void NextNode();
  // Pursuit vehicles: the siren on at start, and the next node taken from the route.
  void StartSiren();
  Transform* NextRouteNode(Transform& node, std::vector<Ref<Transform>>& route) const;

  Ref<CarController> car_;
  Ref<Transform> cameFrom_;  // the node the current one was reached from
  bool blocked_ = false;
  float targetSpeed_ = 0;
};

}  // namespace cape
