#pragma once
// One mission of the self-advancing flow: shows its objectives one at a time, moves on when the
// scene data calls UpdateObjective, and completes itself after the last.
#include "missions/MissionLevel.h"

namespace cape {

class Level : public MissionLevel {
  CAPE_COMPONENT(Level)
public:

  void Init();
  // Runs OnLevelStart and shows the objective at currentObjectiveIndex.
  void StartLevel();
  // The current objective is done: show the next one, or complete the mission after the last.
  void UpdateObjective();
  // Pays the reward, runs OnLevelComplete, completes every objective and hides them all.
  void LevelCompleted() override;
};

}  // namespace cape
