#pragma once
// One mission of the briefing-and-panels flow: owns the mission's objectives and pays its coin
// reward, drawn from 100..499 before the first frame (OnLevelStart is for the scene data;
// nothing here invokes it). Which objective follows which, and what completes the mission, is
// bound in the scene data; this component offers the operations those bindings call.
#include "missions/MissionLevel.h"

namespace cape {

class My_Level : public MissionLevel {
  CAPE_COMPONENT(My_Level)
public:
  void Start() override;
  // Adds the reward to the saved coins, runs OnLevelComplete and hides every objective.
  void LevelCompleted() override;
};

}  // namespace cape
