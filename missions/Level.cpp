/*
 * Steps through a mission's objectives by index. StartLevel shows the current one, each
 * UpdateObjective moves on, and running out of objectives leads to LevelCompleted.
 */
#include "missions/Level.h"

#include "missions/ObjectiveManager.h"

namespace cape {

CAPE_REGISTER(Level) {
  b.base<MissionLevel>();
  b.op("Init", &Level::Init);
  b.op("StartLevel", &Level::StartLevel);
  b.op("UpdateObjective", &Level::UpdateObjective);
}

void Level::Init() { StartLevel(); }

void Level::StartLevel() {
  OnLevelStart.Invoke();
  EnableRequiredObjective();
}

void Level::UpdateObjective() {
  const int count = static_cast<int>(objectives.size());
  // With 3 objectives the index runs from 0 to 3, where 3 means none is left.
  if (currentObjectiveIndex < count) ++currentObjectiveIndex;
  if (currentObjectiveIndex < count) EnableRequiredObjective();
  else LevelCompleted();
}

void Level::LevelCompleted() {
  PayReward();
  OnLevelComplete.Invoke();
  // Copied first: a completion call may change the list.
  std::vector<Ref<GameObject>> list = objectives;
  for (auto& o : list)
    if (o)
      if (auto* m = o->GetComponent<ObjectiveManager>()) m->ObjectiveCompleted();
  // Hiding comes last, after each ObjectiveManager has had its completion call.
  DisableAllObjectives();
}

}  // namespace cape
