#pragma once
// The game's one way to its saved values: integer keys in the persistent store. Holds the
// names of the main keys; every read and write of a saved value goes through GetPrefs/SetPrefs.
#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

class PlayerPrefsManager : public Component {
  CAPE_COMPONENT(PlayerPrefsManager)
public:
  // The scene's manager: the cached one while it exists, otherwise the first active one found
  // in the loaded scenes. nullptr when the scene has none.
  static PlayerPrefsManager* Instance();

  // The value under `name`, 0 for a key never written.
  int GetPrefs(const std::string& name) const;
  // Stores `value` under `name`, replacing any earlier value; later reads see it at once.
  void SetPrefs(const std::string& name, int value);
  // Adds `delta` to the value under `name` in one change of the store, stopping at the ends of
  // the 32-bit range: coins earned or spent here add to what another copy of the game stored
  // meanwhile instead of overwriting it.
  void AddPrefs(const std::string& name, int delta);

  std::string coinPrefName = "Coins";                  // coin balance
  std::string currentLevelPrefName = "CurrentLevel";   // mission the gameplay scene starts
  std::string unlockLevelsPrefname = "UnlockedLevel";  // the mission manager's own progress counter
  std::string audioString = "audio";                   // sound setting: 1 on, anything else off
  std::string characterPrefsString = "Character";      // prefix of the per-character ownership keys
  std::string selectedCharacterString = "SelectedCharacter";  // chosen character's index plus one
  std::string timeline = "timeline";                   // a key name nothing reads or writes

  // The chosen character's position among `count` characters: the saved "SelectedCharacter"
  // less one; 0 while nothing is chosen yet (the value 0). A saved value beyond the characters
  // (a store of another version, a hand-edited value) reads as the nearest owned character
  // (the first is always owned), which is stored in its place.
  int SelectedCharacterIndex(int count);

  // Key of a character's ownership: the prefix followed by the index in decimal ("Character10").
  std::string CharacterKey(int index) const { return characterPrefsString + std::to_string(index); }

private:
  static Ref<PlayerPrefsManager> manager;
};

}  // namespace cape
