#pragma once
// One mission of the self-advancing flow: shows its objectives one at a time, moves on when the
// scene data calls UpdateObjective, and completes itself after the last.
#include <vector>

#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"

namespace cape {

class Level : public Component {
  CAPE_COMPONENT(Level)
public:
  int completionReward = 0;  // coins paid on completion
  int currentObjectiveIndex = 0;
  std::vector<Ref<GameObject>> objectives;  // in order, each with an ObjectiveManager
  CallbackList OnLevelStart;
  CallbackList OnLevelComplete;
  CallbackList OnLevelDisable;

  void Init();
  // Runs OnLevelStart and shows the objective at currentObjectiveIndex.
  void StartLevel();
  // The current objective is done: show the next one, or complete the mission after the last.
  void UpdateObjective();
  void LevelCompleted();
  void DisableLevel();
  void DisableAllObjectives();

private:
  void EnableRequiredObjective();
};

}  // namespace cape
