#pragma once
// What the two kinds of mission share: the coin reward, the objectives in order with the one
// being shown, and the callback lists of the mission's start, completion and switching off.
// `My_Level` (the briefing-and-panels flow) and `Level` (the self-advancing flow) complete in
// their own ways.
#include <vector>

#include "platform/data/CallbackList.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class MissionLevel : public Component {
  CAPE_COMPONENT(MissionLevel)
public:
  IntIn<0, 1000000> completionReward{0};  // coins paid on completion
  int currentObjectiveIndex = 0;
  std::vector<Ref<GameObject>> objectives;  // in order, each with an ObjectiveManager
  CallbackList OnLevelStart;
  CallbackList OnLevelComplete;
  CallbackList OnLevelDisable;

  virtual void LevelCompleted() = 0;
  // Runs OnLevelDisable and hides every objective.
  void DisableLevel();
  void DisableAllObjectives();

protected:
  // Hides every objective but the one at currentObjectiveIndex.
  void EnableRequiredObjective();
  // Adds completionReward to the saved coins.
  void PayReward();
};

}  // namespace cape
