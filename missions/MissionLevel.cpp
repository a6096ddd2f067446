/*
 * Shows one mission objective at a time and pays the coins. The index is only read here, so after
 * it changes EnableRequiredObjective has to run before the new objective shows.
 */
#include "missions/MissionLevel.h"

#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(MissionLevel) {
  b.field("completionReward", &MissionLevel::completionReward);
  b.field("currentObjectiveIndex", &MissionLevel::currentObjectiveIndex);
  b.field("objectives", &MissionLevel::objectives);
  b.field("OnLevelStart", &MissionLevel::OnLevelStart);
  b.field("OnLevelComplete", &MissionLevel::OnLevelComplete);
  b.field("OnLevelDisable", &MissionLevel::OnLevelDisable);
  b.op("LevelCompleted", &MissionLevel::LevelCompleted);
  b.op("DisableLevel", &MissionLevel::DisableLevel);
  b.op("DisableAllObjectives", &MissionLevel::DisableAllObjectives);
}

// The callbacks run first, so an objective they switch on is hidden again.
void MissionLevel::DisableLevel() {
  OnLevelDisable.Invoke();
  DisableAllObjectives();
}

void MissionLevel::DisableAllObjectives() {
  for (auto& o : objectives)
    if (o) o->SetActive(false);
}

void MissionLevel::EnableRequiredObjective() {
  DisableAllObjectives();
  // An index outside the list, such as 3 with 3 objectives, or an empty entry leaves every
  // objective hidden.
  if (currentObjectiveIndex >= 0 && currentObjectiveIndex < static_cast<int>(objectives.size()) &&
      objectives[currentObjectiveIndex])
    objectives[currentObjectiveIndex]->SetActive(true);
}

void MissionLevel::PayReward() {
  // Without a PlayerPrefsManager the reward is skipped silently.
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance())
    prefs->AddPrefs(prefs->coinPrefName, completionReward);
}

}  // namespace cape
