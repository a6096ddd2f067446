#pragma once
// One mission of the briefing-and-panels flow: owns the mission's objectives and pays its coin
// reward. Which objective follows which, and what completes the mission, is bound in the scene
// data; this component offers the operations those bindings call.
#include <vector>

#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"

namespace cape {

class My_Level : public Component {
  CAPE_COMPONENT(My_Level)
public:
  int completionReward = 0;  // coins; drawn from 100..499 before the first frame
  int currentObjectiveIndex = 0;
  std::vector<Ref<GameObject>> objectives;  // in order, each with an ObjectiveManager
  CallbackList OnLevelStart;  // for the scene data; nothing here invokes it
  CallbackList OnLevelComplete;
  CallbackList OnLevelDisable;

  void Start() override;
  // Adds the reward to the saved coins, runs OnLevelComplete and hides every objective.
  void LevelCompleted();
  void DisableLevel();
  void DisableAllObjectives();

private:
  void EnableRequiredObjective();
};

}  // namespace cape
