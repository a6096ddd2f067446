// The player's health and energy against their rules: who stays of the playable characters,
// death reported once, spending and the refill delay.
#include <gtest/gtest.h>

#include "platform/storage/SavedValues.h"
#include "player/PlayerHealthManager.h"
#include "shell/GameManager.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

struct HealthRig {
  HealthRig() {
    GameObject* gm = world.Spawn("GameManager");
    prefs = gm->AddComponent<PlayerPrefsManager>();
    manager = gm->AddComponent<GameManager>();
    camera = world.SpawnWith<PlayerCamera>("MainCamera");
    manager->playercamera = camera;
  }
  // Three playable characters, indices 0, 1, 2, with the given saved choice.
  void Characters(int selected) {
    prefs->SetPrefs("SelectedCharacter", selected);
    for (int i = 0; i < 3; ++i) {
      GameObject* c = world.Spawn("Character" + std::to_string(i));
      auto* h = c->AddComponent<PlayerHealthManager>();
      h->characterIndex = i;
      h->maxHealth = 100;
      h->maxEnergy = 50;
      h->regainAfterSeconds = 1;
    }
  }
  PlayerHealthManager* One() {
    PlayerHealthManager* h = world.SpawnWith<PlayerHealthManager>("Player");
    h->maxHealth = 100;
    h->maxEnergy = 50;
    h->regainAfterSeconds = 1;
    h->OnDie.AddListener([this] { ++deaths; });
    return h;
  }
  SceneTestContext world{0.05f};
  PlayerPrefsManager* prefs = nullptr;
  GameManager* manager = nullptr;
  PlayerCamera* camera = nullptr;
  int deaths = 0;
};

TEST(PlayerHealthManager, TheSavedChoiceKeepsOneCharacterAndTheCameraFollowsIt) {
  struct Case {
    int selected;
    int kept;  // -1: none
  };
  // 0 (nothing chosen yet) keeps the first character, so a scene opened directly has a player;
  // so does a choice beyond the characters (4 of 3), the nearest owned one (only the first here).
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 0}, Case{-4, 0}}) {
    SCOPED_TRACE(c.selected);
    HealthRig rig;
    rig.Characters(c.selected);
    rig.world.Step(2);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(rig.world.engine.FindObject("/Character" + std::to_string(i)) != nullptr, i == c.kept) << i;
    Transform* target = rig.camera->target.get();
    const std::string followed = target ? target->gameObject().name : "";
    EXPECT_EQ(followed, c.kept < 0 ? "" : "Character" + std::to_string(c.kept));
  }
}

TEST(PlayerHealthManager, DamageEqualToTheHealthKillsOnce) {
  HealthRig rig;
  PlayerHealthManager* h = rig.One();
  rig.world.Step();
  EXPECT_TRUE(h->isAlive);
  h->GetDamage(40, nullptr);
  EXPECT_FLOAT_EQ(h->GetCurrentHealth(), 60);
  EXPECT_EQ(rig.deaths, 0);
  h->GetDamage(60, nullptr);
  EXPECT_FALSE(h->isAlive);
  EXPECT_EQ(rig.deaths, 1);
  h->GetDamage(10, nullptr);
  EXPECT_FLOAT_EQ(h->GetCurrentHealth(), 0) << "a dead player takes no damage";
  EXPECT_EQ(rig.deaths, 1);
}

TEST(PlayerHealthManager, OverkillGoesBelowZeroAndStillDiesOnce) {
  HealthRig rig;
  PlayerHealthManager* h = rig.One();
  rig.world.Step();
  h->GetDamage(150, nullptr);
  EXPECT_FLOAT_EQ(h->GetCurrentHealth(), -50);
  EXPECT_EQ(rig.deaths, 1);
}

TEST(PlayerHealthManager, SpendingBlocksTheRefillUntilTheDelayHasPassed) {
  HealthRig rig;
  PlayerHealthManager* h = rig.One();
  rig.world.Step(30);  // 1.5 s: refill allowed from the start delay
  h->ConsumeEnergy(20);
  EXPECT_FLOAT_EQ(h->GetEnergy(), 30);
  // A laser calling RegainEnergy every frame gets nothing for 1 s after the spending.
  int frames = 0;
  while (h->GetEnergy() <= 30 && frames < 100) {
    h->RegainEnergy(5);
    rig.world.Step();
    ++frames;
  }
  EXPECT_GE(frames, 20);  // 1 s at 0.05 s a frame
  EXPECT_LE(frames, 22);
  // Refilling overshoots by less than one amount, then sits at exactly the maximum.
  for (int i = 0; i < 10; ++i) h->RegainEnergy(7);
  EXPECT_FLOAT_EQ(h->GetEnergy(), 50);
}

TEST(PlayerHealthManager, SpendingAtZeroKeepsZeroAndRestartsTheDelay) {
  HealthRig rig;
  PlayerHealthManager* h = rig.One();
  rig.world.Step(30);
  h->ConsumeEnergy(30);
  h->ConsumeEnergy(30);
  EXPECT_FLOAT_EQ(h->GetEnergy(), -10) << "dips below 0 by less than one spending";
  h->ConsumeEnergy(30);
  EXPECT_FLOAT_EQ(h->GetEnergy(), 0);
  rig.world.Step(10);
  h->ConsumeEnergy(30);  // at 0: stays 0, the delay starts again
  EXPECT_FLOAT_EQ(h->GetEnergy(), 0);
  rig.world.Step(15);
  h->RegainEnergy(5);
  EXPECT_FLOAT_EQ(h->GetEnergy(), 0) << "0.75 s after the last spending";
}

}  // namespace
}  // namespace cape::test
