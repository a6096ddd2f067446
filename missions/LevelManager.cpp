/*
 * Runs the missions in list order, with the saved index deciding which one is active. Start loads
 * that index and calls UpdateLevel without advancing; a later call with true advances, saves and
 * starts the next mission.
 */
#include "missions/LevelManager.h"

#include "missions/Level.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(LevelManager) {
  b.field("currentLevelIndex", &LevelManager::currentLevelIndex);
  b.field("levels", &LevelManager::levels);
  b.field("objectiveUIText", &LevelManager::objectiveUIText);
  b.op("UpdateLevel", &LevelManager::UpdateLevel);
  b.op("SetObjectiveText", &LevelManager::SetObjectiveText);
}

void LevelManager::Start() {
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance())
    currentLevelIndex = prefs->GetPrefs(prefs->currentLevelPrefName);
  UpdateLevel(false);
}

void LevelManager::UpdateLevel(bool _update) {
  const int count = static_cast<int>(levels.size());
  if (_update && currentLevelIndex < count) {
    // After the last mission the index equals count and is saved as such, so the loop below
    // matches none and disables them all.
    ++currentLevelIndex;
    if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance())
      prefs->SetPrefs(prefs->currentLevelPrefName, currentLevelIndex);
  }
  // Copied first: starting a mission may run scene calls that touch this list.
  std::vector<Ref<GameObject>> list = levels;
  for (int i = 0; i < count; ++i) {
    Level* level = list[i] ? list[i]->GetComponent<Level>() : nullptr;
    if (!level) continue;
    // Missions before the current one are disabled before it starts, those after it only
    // afterwards.
    if (i == currentLevelIndex) level->StartLevel();
    else level->DisableLevel();
  }
}

void LevelManager::SetObjectiveText(std::string _text) {
  if (objectiveUIText) objectiveUIText->text = _text;
}

}  // namespace cape
