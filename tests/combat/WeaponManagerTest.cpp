// Switching against the clock and the list: one switch per switchRate with wrapping, busy
// holstering and the weapon's return, exhausted guns leaving the list, the start set.
#include <set>
#include <vector>

#include "tests/combat/CombatRig.h"

namespace cape::test {
namespace {

// Carries the pistol and the rifle; bare hands drawn. Returns the frames at which the drawn
// weapon changed and what was drawn then, over `frames` frames with the scroll held at `input`.
std::vector<std::pair<int, std::string>> Scroll(CombatRig& rig, float input, int frames) {
  std::vector<std::pair<int, std::string>> changes;
  std::string last = rig.drawnName();
  for (int f = 1; f <= frames; ++f) {
    rig.weapons->SetSwitchInput(input);
    rig.Step();
    if (rig.drawnName() != last) changes.emplace_back(f, last = rig.drawnName());
  }
  return changes;
}

TEST(WeaponManager, HeldScrollSwitchesOncePerSwitchRateAndWraps) {
  for (float input : {1.0f, -1.0f}) {
    SCOPED_TRACE(input);
    CombatRig rig;  // switchRate 0.5 s = 25 frames
    rig.weapons->startWeaponIndices = {1, 2};
    rig.Step();
    ASSERT_EQ(rig.drawnName(), "Empty");
    const auto changes = Scroll(rig, input, 110);
    std::vector<std::string> order;
    for (auto& c : changes) order.push_back(c.second);
    if (input > 0) EXPECT_EQ(order, (std::vector<std::string>{"Pistol", "Rifle", "Empty", "Pistol"}));
    else EXPECT_EQ(order, (std::vector<std::string>{"Rifle", "Pistol", "Empty", "Rifle"}));
    for (std::size_t i = 1; i < changes.size(); ++i) {
      const int gap = changes[i].first - changes[i - 1].first;
      EXPECT_GE(gap, 25);
      EXPECT_LE(gap, 26);
    }
  }
}

TEST(WeaponManager, OnlyTheDrawnModelIsActive) {
  CombatRig rig;
  rig.weapons->startWeaponIndices = {2};
  rig.weapons->index = 1;
  rig.Step();
  EXPECT_EQ(rig.drawnName(), "Rifle");
  for (const auto& w : rig.weapons->totalWeapons) EXPECT_EQ(w->activeSelf(), w->name == "Rifle") << w->name;
  EXPECT_TRUE(rig.animator->GetBool("isHoldingWeapon"));
  EXPECT_EQ(rig.weapons->currentGunType, GunType::Rifle);
  EXPECT_EQ(rig.weapons->Label(), "Rifle  30/90");
  rig.rifle->bulletsInCurrentMag = -1;
  rig.rifle->totalBullets = 0;
  EXPECT_EQ(rig.weapons->Label(), "Rifle  -1/0");
}

TEST(WeaponManager, ExhaustedGunsLeaveAtTheNextSwitch) {
  CombatRig rig;
  rig.weapons->startWeaponIndices = {1, 2, 3};
  rig.weapons->index = 3;
  rig.Step();
  ASSERT_EQ(rig.drawnName(), "Shotgun");
  for (Gun* g : {rig.pistol, rig.rifle}) g->bulletsInCurrentMag = g->totalBullets = 0;
  rig.shotgun->bulletsInCurrentMag = -1;  // below 0 with an empty reserve: still carried
  rig.shotgun->totalBullets = 0;
  rig.weapons->index = 3;
  rig.weapons->Switch();
  std::vector<std::string> left;
  for (const auto& w : rig.weapons->equippedWeapons) left.push_back(w->name);
  EXPECT_EQ(left, (std::vector<std::string>{"Empty", "Shotgun"})) << "both neighbours gone in one switch";
  EXPECT_EQ(rig.drawnName(), "Empty") << "a removal draws bare hands";
  EXPECT_FALSE(rig.animator->GetBool("isHoldingWeapon"));
}

TEST(WeaponManager, BusyStatesHolsterAndGiveTheWeaponBack) {
  for (const char* busy : {"isCrawling", "isGliding", "grapple", "DriveBike", "DriveCar"}) {
    SCOPED_TRACE(busy);
    CombatRig rig;
    rig.weapons->startWeaponIndices = {1, 2};
    rig.weapons->index = 2;
    rig.Step();
    ASSERT_EQ(rig.drawnName(), "Rifle");
    rig.animator->SetBool(busy, true);
    rig.Step();
    EXPECT_EQ(rig.drawnName(), "Empty");
    EXPECT_FALSE(rig.animator->GetBool("isHoldingWeapon"));
    rig.Step(5);
    EXPECT_EQ(rig.drawnName(), "Empty") << "stays holstered while busy";
    rig.animator->SetBool(busy, false);
    rig.Step();
    EXPECT_EQ(rig.drawnName(), "Rifle");
    EXPECT_TRUE(rig.animator->GetBool("isHoldingWeapon"));
  }
}

TEST(WeaponManager, DisableAllWeaponsGivesItBackNextFrameWhenNotBusy) {
  CombatRig rig;
  rig.weapons->startWeaponIndices = {1};
  rig.weapons->index = 1;
  rig.Step();
  rig.weapons->DisableAllWeapons();
  EXPECT_EQ(rig.drawnName(), "Empty");
  rig.Step();
  EXPECT_EQ(rig.drawnName(), "Pistol");
}

TEST(WeaponManager, AGunExhaustedWhileHolsteredLeavesBareHandsWhenTheBusyStateEnds) {
  CombatRig rig;
  rig.weapons->startWeaponIndices = {1, 2};
  rig.weapons->index = 2;
  rig.Step();
  rig.animator->SetBool("isGliding", true);
  rig.Step();
  rig.pistol->bulletsInCurrentMag = rig.pistol->totalBullets = 0;  // the list shrinks at the next switch
  rig.animator->SetBool("isGliding", false);
  rig.Step();
  // The remembered position 2 no longer exists once the pistol is gone: bare hands, no crash.
  EXPECT_EQ(rig.weapons->equippedWeapons.size(), 2u);
  EXPECT_EQ(rig.drawnName(), "Empty");
}

TEST(WeaponManager, ARandomStartWeaponIsNeverBareHands) {
  std::set<std::string> seen;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    CombatRig rig;
    rig.world.engine.random().Seed(seed);
    rig.weapons->setectRandomWeaponOnStart = true;
    rig.Step();
    ASSERT_EQ(rig.weapons->equippedWeapons.size(), 2u);
    seen.insert(rig.weapons->equippedWeapons[1]->name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Pistol", "Rifle", "Shotgun"}));
}

}  // namespace
}  // namespace cape::test
