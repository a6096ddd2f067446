#include "missions/Level.h"

#include "missions/ObjectiveManager.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(Level) {
  b.field("completionReward", &Level::completionReward);
  b.field("currentObjectiveIndex", &Level::currentObjectiveIndex);
  b.field("objectives", &Level::objectives);
  b.field("OnLevelStart", &Level::OnLevelStart);
  b.field("OnLevelComplete", &Level::OnLevelComplete);
  b.field("OnLevelDisable", &Level::OnLevelDisable);
  b.op("Init", &Level::Init);
  b.op("StartLevel", &Level::StartLevel);
  b.op("UpdateObjective", &Level::UpdateObjective);
  b.op("LevelCompleted", &Level::LevelCompleted);
  b.op("DisableLevel", &Level::DisableLevel);
  b.op("DisableAllObjectives", &Level::DisableAllObjectives);
}

void Level::Init() { StartLevel(); }

void Level::StartLevel() {
  OnLevelStart.Invoke();
  EnableRequiredObjective();
}

void Level::UpdateObjective() {
  const int count = static_cast<int>(objectives.size());
  if (currentObjectiveIndex < count) ++currentObjectiveIndex;
  if (currentObjectiveIndex < count) EnableRequiredObjective();
  else LevelCompleted();
}

void Level::LevelCompleted() {
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance())
    prefs->SetPrefs(prefs->coinPrefName, prefs->GetPrefs(prefs->coinPrefName) + completionReward);
  OnLevelComplete.Invoke();
  // Copied first: a completion call may change the list.
  std::vector<Ref<GameObject>> list = objectives;
  for (auto& o : list)
    if (o)
      if (auto* m = o->GetComponent<ObjectiveManager>()) m->ObjectiveCompleted();
  DisableAllObjectives();
}

void Level::DisableLevel() {
  OnLevelDisable.Invoke();
  DisableAllObjectives();
}

void Level::DisableAllObjectives() {
  for (auto& o : objectives)
    if (o) o->SetActive(false);
}

void Level::EnableRequiredObjective() {
  DisableAllObjectives();
  if (currentObjectiveIndex >= 0 && currentObjectiveIndex < static_cast<int>(objectives.size()) &&
      objectives[currentObjectiveIndex])
    objectives[currentObjectiveIndex]->SetActive(true);
}

}  // namespace cape
