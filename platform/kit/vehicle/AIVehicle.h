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
//
// At a junction it waits at the stop line until it holds the junction's right of way, and gives
// it back once clear of the crossing (crossingClearance from the junction's centre), or when it
// has stood still on the crossing for giveWayAfter seconds (something blocks its exit): the cars
// waiting at the other stop lines then go on, and it goes on once its way is clear.
//
// For whoever watches the traffic (the dump, tests): how far the car has strayed from the line
// between the lane nodes it drives between, how many junctions it has passed, how long it has
// been standing still, and how often it has run into another vehicle while driving.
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
  bool waitForDriver = false;     // brought in by the traffic manager, it waits for its driver
                                  // character to get in instead of driving off on its own
  float crossingClearance = 11;   // metres from a junction's centre where its crossing ends
  float hornAfter = 3;            // seconds blocked before it sounds the horn (0: never)
  float senseInterval = 0.1f;     // seconds between looks along the lane ahead
  float giveWayAfter = 4;         // seconds standing still on a crossing it holds before it gives
                                  // the right of way up to the others (0: never)

  bool drivenByPlayer() const { return vehicleStatus == DrivenByPlayer; }
  // Someone leaves (or is knocked out of) the car: the engine keeps running, nobody drives.
  void StopDriving();
  bool blocked() const { return blocked_; }
  float laneOffset() const { return laneOffset_; }
  int junctionsPassed() const { return junctionsPassed_; }
  float standingFor() const { return standingFor_; }
  int bumps() const { return bumps_; }

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

private:
  void Drive();
  void NextNode();
  // Pursuit vehicles: the siren on at start, and the next node taken from the route.
  void StartSiren();
  Transform* NextRouteNode(Transform& node, std::vector<Ref<Transform>>& route) const;
  // Holds or waits for the right of way of the junction ahead; false while it must wait.
  bool RightOfWay(Transform& node);
  void ReleaseJunction();
  void Track(const Transform& node);

  Ref<CarController> car_;
  Ref<Transform> cameFrom_;  // the node the current one was reached from
  bool blocked_ = false;
  float targetSpeed_ = 0;
  Ref<class Junction> holding_;  // the junction whose right of way this car holds
  float laneOffset_ = 0;         // metres, the most it has strayed from its lane so far
  int junctionsPassed_ = 0;
  float standingFor_ = 0;        // seconds standing still while driven by AI
  int bumps_ = 0;                // collisions with other vehicles while driven by AI
  float stuckHolding_ = 0;       // seconds standing still while holding a junction's right of way
  float blockedFor_ = 0;         // seconds blocked, towards the next horn
  float sinceSense_ = 1e9f;      // seconds since the last look ahead (the first frame looks)
};

}  // namespace cape
