// Saved values through the scene's PlayerPrefsManager.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/SavedValues.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

TEST(PlayerPrefsManagerTest, ReadsAndWritesThroughTheStoreAtOnce) {
  test::TempAssets dir;  // only used as a save folder
  test::SceneTestContext world;
  SavedValues::Current().Open(dir.dir);
  world.SpawnWith<PlayerPrefsManager>("Prefs");
  PlayerPrefsManager* prefs = PlayerPrefsManager::Instance();
  ASSERT_NE(prefs, nullptr);
  // A fresh store: every key reads 0.
  for (const std::string& key : {prefs->coinPrefName, prefs->currentLevelPrefName, prefs->audioString,
                                 prefs->selectedCharacterString, std::string("PTC"), std::string("unlockLevels")})
    EXPECT_EQ(prefs->GetPrefs(key), 0) << key;
  prefs->SetPrefs("Coins", 120);
  EXPECT_EQ(prefs->GetPrefs("Coins"), 120);
  prefs->SetPrefs("Coins", -5);
  EXPECT_EQ(prefs->GetPrefs(prefs->coinPrefName), -5);
  // Character keys use the decimal index without leading zeros.
  EXPECT_EQ(prefs->CharacterKey(10), "Character10");
  EXPECT_EQ(prefs->CharacterKey(0), "Character0");
  // The store keeps the values for the next run.
  PrefsStore again(dir.dir);
  EXPECT_EQ(again.Get("Coins"), -5);
}

// A chosen character beyond the characters reads as the nearest owned one and is stored so; a
// choice among them (owned or not) and "nothing chosen yet" are read as they are.
TEST(PlayerPrefsManagerTest, SelectedCharacterBeyondTheCharactersIsTheNearestOwned) {
  struct Row {
    int saved;
    std::vector<int> owned;  // besides the first, always owned
    int index, stored;
  };
  const Row rows[] = {
      {9, {}, 0, 1},           {9, {2}, 2, 3},  {9, {1}, 1, 2},  {4, {1, 2}, 2, 3},
      {-4, {2}, 0, 1},         {0, {2}, 0, 0},  {2, {}, 1, 2},   {3, {1}, 2, 3},
      {INT32_MIN, {1}, 0, 1},  {INT32_MAX, {1}, 1, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.saved);
    test::TempAssets dir;
    test::SceneTestContext world;
    SavedValues::Current().Open(dir.dir);
    PlayerPrefsManager* prefs = world.SpawnWith<PlayerPrefsManager>("Prefs");
    prefs->SetPrefs(prefs->selectedCharacterString, r.saved);
    for (int i : r.owned) prefs->SetPrefs(prefs->CharacterKey(i), 1);
    EXPECT_EQ(prefs->SelectedCharacterIndex(3), r.index);
    EXPECT_EQ(prefs->GetPrefs(prefs->selectedCharacterString), r.stored);
  }
}

TEST(PlayerPrefsManagerTest, InstanceFindsTheNextScenesManagerAfterAChange) {
  test::SceneTestContext world;
  GameObject* inactive = world.Spawn("Inactive");
  world.Add<PlayerPrefsManager>(inactive);
  inactive->SetActive(false);
  EXPECT_EQ(PlayerPrefsManager::Instance(), nullptr);
  auto* first = world.SpawnWith<PlayerPrefsManager>("First");
  EXPECT_EQ(PlayerPrefsManager::Instance(), first);
  world.engine.DestroyImmediate(&first->gameObject());
  auto* second = world.SpawnWith<PlayerPrefsManager>("Second");
  EXPECT_EQ(PlayerPrefsManager::Instance(), second);
}

}  // namespace
}  // namespace cape
