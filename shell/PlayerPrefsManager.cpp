#include "shell/PlayerPrefsManager.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Log.h"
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
  b.op("SelectedCharacterIndex", &PlayerPrefsManager::SelectedCharacterIndex);
  b.op("AddPrefs", &PlayerPrefsManager::AddPrefs);
}

PlayerPrefsManager* PlayerPrefsManager::Instance() { return FindInstance(manager); }

int PlayerPrefsManager::GetPrefs(const std::string& name) const { return SavedValues::Current().Get(name); }

void PlayerPrefsManager::SetPrefs(const std::string& name, int value) { SavedValues::Current().Set(name, value); }

int PlayerPrefsManager::SelectedCharacterIndex(int count) {
  const int selected = GetPrefs(selectedCharacterString);
  if (count <= 0 || selected == 0) return 0;
  if (selected >= 1 && selected <= count) return selected - 1;
  // 64 bits: the saved value may be any 32-bit number.
  const int wanted = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{selected} - 1, 0, count - 1));
  auto owned = [&](int i) { return i == 0 || GetPrefs(CharacterKey(i)) == 1; };
  int chosen = 0;
  for (int d = 0; d < count; ++d) {
    if (wanted - d >= 0 && owned(wanted - d)) {
      chosen = wanted - d;
      break;
    }
    if (wanted + d < count && owned(wanted + d)) {
      chosen = wanted + d;
      break;
    }
  }
  Log::Warning("saved " + selectedCharacterString + " " + std::to_string(selected) + " is beyond the " +
               std::to_string(count) + " characters: character " + std::to_string(chosen + 1) + " is chosen");
  SetPrefs(selectedCharacterString, chosen + 1);
  return chosen;
}
void PlayerPrefsManager::AddPrefs(const std::string& name, int delta) { SavedValues::Current().Add(name, delta); }

}  // namespace cape
