#include "shell/PlayerPrefsManager.h"

#include "platform/storage/SavedValues.h"

namespace cape {

Ref<PlayerPrefsManager> PlayerPrefsManager::manager;

CAPE_REGISTER(PlayerPrefsManager) {
  b.stateFn("manager", [](const PlayerPrefsManager&) { return manager; });
  b.field("coinPrefName", &PlayerPrefsManager::coinPrefName);
  b.field("currentLevelPrefName", &PlayerPrefsManager::currentLevelPrefName);
  b.field("unlockLevelsPrefname", &PlayerPrefsManager::unlockLevelsPrefname);
  b.field("audioString", &PlayerPrefsManager::audioString);
  b.field("characterPrefsString", &PlayerPrefsManager::characterPrefsString);
  b.field("selectedCharacterString", &PlayerPrefsManager::selectedCharacterString);
  b.field("timeline", &PlayerPrefsManager::timeline);
  b.op("GetPrefs", &PlayerPrefsManager::GetPrefs);
  b.op("SetPrefs", &PlayerPrefsManager::SetPrefs);
  b.op("AddPrefs", &PlayerPrefsManager::AddPrefs);
}

PlayerPrefsManager* PlayerPrefsManager::Instance() { return FindInstance(manager); }

int PlayerPrefsManager::GetPrefs(const std::string& name) const { return SavedValues::Current().Get(name); }

void PlayerPrefsManager::SetPrefs(const std::string& name, int value) { SavedValues::Current().Set(name, value); }

void PlayerPrefsManager::AddPrefs(const std::string& name, int delta) { SavedValues::Current().Add(name, delta); }

}  // namespace cape
