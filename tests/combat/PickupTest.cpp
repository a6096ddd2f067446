// Pickups within reach: cash adds 10 to 49 coins, a gun joins the carried list with the
// pickup's ammunition, a carried gun of the same kind is dropped with its own, a full list
// drops its first gun and the pickup waits; pickups far from the player vanish; markers spin.
#include <algorithm>

#include "combat/IdentifiableGun.h"
#include "combat/PickupUIRotator.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/combat/CombatRig.h"

namespace cape::test {
namespace {

// Extends the combat rig with stored preferences, which hold the coins, and a pickup component on
// the hero. Tests set limits and start weapons before the first Step, since the start set is taken
// up there, then place pickups and advance single frames. Results are read from the carried list,
// the guns' ammunition and the objects left in the scene. Frame counts are part of what is tested:
// at most one pickup is taken per frame, and a taken one disappears only at the frame's end.
struct PickupRig : CombatRig {
  PickupRig() {
    prefs = world.SpawnWith<PlayerPrefsManager>("Prefs");
    pickups = hero->AddComponent<EquippingAndUnequipping>();
    pickups->autoEquip = true;
    pickups->maxEquippedWeapon = 3;
    // The dropped gun's trigger begins 0.5 m away, beyond the 0.4 m reach; otherwise the hero
    // would take it straight back.
    pickups->detectionRadius = 0.4f;  // a drop 1 m ahead (0.5 m trigger) stays out of reach
    // A mask with one bit set, so a pickup has to be on this layer to be detected.
    pickups->detectableLayers = LayerMask{1 << kPickupsLayer};
    for (const char* w : {"Pistol", "Rifle", "Shotgun"}) pickups->unequipableWeapons.push_back(PickupTemplate(w));
  }
  GameObject* Drop(const std::string& weapon, Vec3 at = Vec3(0)) {
    return Instantiate(PickupTemplate(weapon), at, Quat(1, 0, 0, 0));
  }
  // Names in holder order. Bare hands appear as "Empty", so one carried gun gives a list of two.
  std::vector<std::string> carried() const {
    std::vector<std::string> out;
    for (const auto& w : weapons->equippedWeapons) out.push_back(w->name);
    return out;
  }
  PlayerPrefsManager* prefs = nullptr;
  EquippingAndUnequipping* pickups = nullptr;
};

TEST(Pickups, CashAddsTenToFortyNineCoins) {
  PickupRig rig;
  rig.Step();
  // Both start outside the expected range, so the first amount replaces them.
  int lo = 1000, hi = 0;
  // There are 40 possible amounts, so 400 draws give about ten of each if evenly spread, enough
  // for both ends to turn up.
  for (int i = 0; i < 400; ++i) {
    GameObject* cash = rig.world.Spawn("Cash");
    cash->tag = "CashPickup";
    cash->layer = kPickupsLayer;
    auto* s = cash->AddComponent<SphereCollider>();
    s->isTrigger = true;
    // Coins accumulate over the loop, so each amount is the difference from the balance just
    // before.
    const int before = rig.prefs->GetPrefs("Coins");
    rig.Step();
    const int added = rig.prefs->GetPrefs("Coins") - before;
    lo = std::min(lo, added);
    hi = std::max(hi, added);
    rig.Step();  // the taken pickup is gone at the end of the frame
    ASSERT_EQ(rig.Count("Cash"), 0);
  }
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 49);
}

// Coins near the 32-bit limit stop there: a pickup never wraps the balance negative, and the
// stored balance is the capped one.
TEST(Pickups, CashOnABalanceNearTheLimitStopsAtTheLimit) {
  PickupRig rig;
  rig.Step();
  rig.prefs->SetPrefs("Coins", 2147483647 - 3);
  for (int i = 0; i < 2; ++i) {
    GameObject* cash = rig.world.Spawn("Cash");
    cash->tag = "CashPickup";
    cash->layer = kPickupsLayer;
    cash->AddComponent<SphereCollider>()->isTrigger = true;
    rig.Step(2);
    EXPECT_EQ(rig.prefs->GetPrefs("Coins"), 2147483647);
  }
}

TEST(Pickups, AGunWithinReachJoinsTheListWithItsAmmunition) {
  PickupRig rig;
  rig.Step();
  rig.Drop("Rifle");
  rig.Step(2);
  EXPECT_EQ(rig.carried(), (std::vector<std::string>{"Empty", "Rifle"}));
  // The rig's rifle otherwise starts at 30/90, so 6 and 12 can only have come from the pickup.
  EXPECT_EQ(rig.rifle->bulletsInCurrentMag, 6);
  EXPECT_EQ(rig.rifle->totalBullets, 12);
  EXPECT_EQ(rig.Count("RiflePickup"), 0);
  EXPECT_EQ(rig.drawnName(), "Empty") << "taking a gun does not draw it";
}

TEST(Pickups, WithoutAutoEquipAPickupIsOnlyFound) {
  PickupRig rig;
  rig.pickups->autoEquip = false;
  rig.Step();
  rig.Drop("Rifle");
  rig.Step(2);
  EXPECT_TRUE(rig.pickups->equipableFound);
  EXPECT_EQ(rig.carried().size(), 1u);
  // Explicit input replaces autoEquip: the same pickup, still in reach, is taken in the next
  // frame.
  rig.pickups->SetEquipInput(true);
  rig.Step();
  EXPECT_EQ(rig.carried().size(), 2u);
}

TEST(Pickups, ASecondPistolDropsTheCarriedOneWithItsOwnAmmunition) {
  PickupRig rig;
  rig.weapons->startWeaponIndices = {1};
  // Position 0 is bare hands, so 1 draws the pistol and the swap has to put a drawn gun away.
  rig.weapons->index = 1;
  rig.Step();
  // 17 and 40 differ from the pickup's 6 and 12, so a mix-up of the two guns' ammunition would
  // show.
  rig.pistol->bulletsInCurrentMag = 17;
  rig.pistol->totalBullets = 40;
  rig.Drop("Pistol");
  rig.Step(2);
  EXPECT_EQ(rig.carried(), (std::vector<std::string>{"Empty", "Pistol"}));
  EXPECT_EQ(rig.pistol->bulletsInCurrentMag, 6) << "the pickup's ammunition";
  EXPECT_EQ(rig.drawnName(), "Empty");
  GameObject* dropped = rig.Last("PistolPickup");
  ASSERT_NE(dropped, nullptr);
  EXPECT_NEAR(Distance(dropped->transform().position(), Vec3(0, 0, 1)), 0, 1e-4f) << "1 m in front";
  EXPECT_EQ(dropped->GetComponent<IdentifiableGun>()->bulletsInCurrentMag, 17);
  EXPECT_EQ(dropped->GetComponent<IdentifiableGun>()->totalBullets, 40);
}

TEST(Pickups, AFullListDropsTheFirstGunAndTakesThePickupLater) {
  PickupRig rig;
  // The limit counts guns, not bare hands: "Empty", "Rifle", "Shotgun" at the end is still within
  // 2.
  rig.pickups->maxEquippedWeapon = 2;
  rig.weapons->startWeaponIndices = {2, 1};  // carried rifle first, pistol second
  rig.Step();
  rig.Drop("Shotgun");
  rig.Step();
  // The first carried gun in holder order is the pistol.
  EXPECT_EQ(rig.carried(), (std::vector<std::string>{"Empty", "Rifle"}));
  EXPECT_EQ(rig.Count("ShotgunPickup"), 1) << "the pickup waits";
  EXPECT_EQ(rig.Count("PistolPickup"), 1);
  // One gun of two is left now, so the waiting shotgun fits without another drop.
  rig.Step();
  EXPECT_EQ(rig.carried(), (std::vector<std::string>{"Empty", "Rifle", "Shotgun"}));
}

TEST(Pickups, OnePickupPerFrame) {
  PickupRig rig;
  rig.Step();
  rig.Drop("Rifle", Vec3(0.1f, 0, 0));
  rig.Drop("Shotgun", Vec3(0.2f, 0, 0));
  rig.Step();
  EXPECT_EQ(rig.carried(), (std::vector<std::string>{"Empty", "Rifle"})) << "the nearer one first";
  rig.Step();
  EXPECT_EQ(rig.carried(), (std::vector<std::string>{"Empty", "Rifle", "Shotgun"}));
}

TEST(Pickups, APickupFarFromThePlayerVanishes) {
  PickupRig rig;
  // Both lie outside the 0.4 m reach, so neither can be equipped; 50 and 150 m fall on either side
  // of the 100 m limit.
  GameObject* near = rig.Drop("Rifle", Vec3(50, 0, 0));
  GameObject* far = rig.Drop("Shotgun", Vec3(150, 0, 0));
  (void)near;
  (void)far;
  rig.Step(2);
  EXPECT_EQ(rig.Count("RiflePickup"), 1);
  EXPECT_EQ(rig.Count("ShotgunPickup"), 0) << "beyond its 100 m";
}

TEST(Pickups, TheMarkerSpinsAFixedAnglePerFrame) {
  // Frame lengths five times apart must give the same angle: 10 frames at 3 degrees make 30.
  // Scaling by frame time would give two different results.
  for (float dt : {0.02f, 0.1f}) {
    CombatRig rig(dt);
    auto* spin = rig.world.SpawnWith<PickupUIRotator>("Marker");
    // The component turns its own transform here, so the angle can be read straight from it.
    spin->rotator = &spin->transform();
    spin->rotationSpeed = 3;
    rig.Step(10);
    EXPECT_NEAR(spin->transform().eulerAngles().y, 30, 1e-3f) << dt;
  }
}

}  // namespace
}  // namespace cape::test
