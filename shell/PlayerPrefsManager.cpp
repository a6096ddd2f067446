/*
 * Reads, writes and adds integers in the shared store by key name and keeps no copy, so each call
 * works on the store's current value. SelectedCharacterIndex builds on these calls to turn the
 * saved one-based choice into a list position, and it may write as well as read.
 */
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

// With 5 characters a saved 2 gives position 1. A saved 9 starts at position 4 and steps down
// until an ownership key holds 1: if Character4 and Character3 do not and Character2 does, the
// result is 2. Position 0 ends the walk without its key being read.
int PlayerPrefsManager::SelectedCharacterIndex(int count) {
  const int selected = GetPrefs(selectedCharacterString);
  // An empty list returns before anything is stored, so the saved choice survives it.
  if (count <= 0 || selected == 0) return 0;
  if (selected >= 1 && selected <= count) return selected - 1;
  // Beyond the last: the last owned one; below the first: the first (always owned).
  int chosen = selected < 0 ? 0 : count - 1;
  while (chosen > 0 && GetPrefs(CharacterKey(chosen)) != 1) --chosen;
  Log::Warning("saved " + selectedCharacterString + " " + std::to_string(selected) + " is beyond the " +
               std::to_string(count) + " characters: character " + std::to_string(chosen + 1) + " is chosen");
  // Stored one-based, so the next call with the same count takes the in-range path and does not
  // warn again.
  SetPrefs(selectedCharacterString, chosen + 1);
  return chosen;
}
void PlayerPrefsManager::AddPrefs(const std::string& name, int delta) { SavedValues::Current().Add(name, delta); }

}  // namespace cape
