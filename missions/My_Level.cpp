#include "missions/My_Level.h"

#include "platform/core/Random.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(My_Level) {
  b.field("completionReward", &My_Level::completionReward);
  b.field("currentObjectiveIndex", &My_Level::currentObjectiveIndex);
  b.field("objectives", &My_Level::objectives);
  b.field("OnLevelStart", &My_Level::OnLevelStart);
  b.field("OnLevelComplete", &My_Level::OnLevelComplete);
  b.field("OnLevelDisable", &My_Level::OnLevelDisable);
  b.op("LevelCompleted", &My_Level::LevelCompleted);
  b.op("DisableLevel", &My_Level::DisableLevel);
  b.op("DisableAllObjectives", &My_Level::DisableAllObjectives);
}

void My_Level::Start() { completionReward = Random::Current().RangeExclusive(100, 500); }

void My_Level::LevelCompleted() {
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance())
    prefs->SetPrefs(prefs->coinPrefName, prefs->GetPrefs(prefs->coinPrefName) + completionReward);
  OnLevelComplete.Invoke();
  DisableAllObjectives();
}

void My_Level::DisableLevel() {
  OnLevelDisable.Invoke();
  DisableAllObjectives();
}

void My_Level::DisableAllObjectives() {
  for (auto& o : objectives)
    if (o) o->SetActive(false);
}

void My_Level::EnableRequiredObjective() {
  DisableAllObjectives();
  if (currentObjectiveIndex >= 0 && currentObjectiveIndex < static_cast<int>(objectives.size()) &&
      objectives[currentObjectiveIndex])
    objectives[currentObjectiveIndex]->SetActive(true);
}

}  // namespace cape
