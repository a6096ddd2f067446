#pragma once
// The controller of a police car. Before its first frame it plans a road path from the player
// outwards, puts the car at the far end of it and hands the way back to the AI driver: along the
// lanes that lead towards the player, each in its own direction (the path itself, driven back,
// where the lanes offer no way). Within kBrakeDistance of the path's first node (the one
// nearest the player) the car brakes for good, and a short sequence lets the officer at the
// wheel get out and sets him on the player.
#include <vector>

#include "platform/core/Routine.h"
#include "platform/data/Reflection.h"
#include "platform/kit/vehicle/PursuitRoute.h"

namespace cape {

class AIBehaviour;
class AIVehicle;
class PathFinding;

class CopVehicleAI : public Component, public PursuitRoute {
  CAPE_COMPONENT(CopVehicleAI)
public:
  std::vector<Ref<Transform>> nodes;  // the planned path still to drive; the AI driver consumes it
  Ref<Transform> driver;              // the officer at the wheel (AIBehaviour and DriveVehicle)

  std::vector<Ref<Transform>>& routeNodes() override { return nodes; }

  void Start() override;
  void Update() override;

  static constexpr float kBrakeDistance = 15;     // metres from the first node
  static constexpr float kFirstWait = 2;          // seconds braked before anything happens
  static constexpr float kDoorWait = 1;           // seconds more before a car's officer gets out
  static constexpr float kGetOutWait = 3;         // seconds for getting out before he attacks
  static constexpr float kSpawnHeight = 2;        // metres above the far node
  static constexpr float kBesideFirstNode = 8;    // metres: the way back ends this near the first node

private:
  Routine StopSequence();

  bool stopCheck = false;
  Ref<Transform> firstNode;
  Ref<Transform> playerTransform;
  Ref<AIBehaviour> aiBehaviour;
  Ref<AIVehicle> aiVehicle;
  Ref<PathFinding> pathFinding;
};

}  // namespace cape
