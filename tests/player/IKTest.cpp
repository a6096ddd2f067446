// The weapon layers and the eased look-at of the player, and the wind effect's rule.
#include <gtest/gtest.h>

#include "combat/WeaponManager.h"
#include "platform/animation/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "player/IK.h"
#include "player/PlayerEffects.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

// Checks how animator state and the held gun type drive the weapon layers, the look-at weight and
// the wind effect. Each rig is a small world holding a player and a look target at height 1.6, 10
// units along +Z. The tests step once, write animator flags (and, where needed, the gun type)
// directly, step again and read the outcome, so no input or real weapon is involved.
struct Rig {
  Rig() {
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    player = world.Spawn("Player");
    animator = player->AddComponent<Animator>();
    animator->controller = LoadAnimatorController("animators/Humanoid.json");
    weapons = player->AddComponent<WeaponManager>();
    ik = player->AddComponent<IK>();
    look = world.Spawn("LookAt");
    look->transform().setPosition(Vec3(0, 1.6f, 10));
    ik->lookAtTransform = &look->transform();
  }
  // The raw pointers below refer to objects spawned in this world, so they are only good while the
  // rig lives.
  SceneTestContext world{0.02f};
  GameObject* player = nullptr;
  GameObject* look = nullptr;
  Animator* animator = nullptr;
  WeaponManager* weapons = nullptr;
  IK* ik = nullptr;
};

TEST(IK, WeaponLayersFollowTheHeldGunAndTheReload) {
  struct Case {
    const char* name;
    bool holding, reloading;
    GunType type;
    float layer1, layer2;
  };
  // Layer 1 follows holding alone; layer 2 needs a rifle in hand or a reload. The bare-hands row
  // keeps the Rifle type to show that the type counts for nothing until a gun is held.
  const Case cases[] = {
      {"bare hands", false, false, GunType::Rifle, 0, 0},
      {"pistol", true, false, GunType::Pistol, 1, 0},
      {"rifle", true, false, GunType::Rifle, 1, 1},
      {"reloading a pistol", true, true, GunType::Pistol, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.world.Step();
    rig.animator->SetBool("isHoldingWeapon", c.holding);
    rig.animator->SetBool("isReloading", c.reloading);
    rig.weapons->currentGunType = c.type;
    rig.world.Step();
    // Checked after a single step, so the layer weights must switch at once, unlike the eased look
    // weight.
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(1), c.layer1);
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(2), c.layer2);
  }
}

TEST(IK, TheLookWeightEasesThirtyPercentAFrameAndDropsWhileReloading) {
  Rig rig;
  rig.world.Step();
  rig.animator->SetBool("isHoldingWeapon", true);
  float expected = 0;
  for (int i = 0; i < 5; ++i) {
    rig.world.Step();
    // Each frame closes 30% of the gap to 1: 0.3, 0.51, 0.657, 0.760, 0.832.
    expected += (1 - expected) * 0.3f;
    EXPECT_NEAR(rig.ik->lookWeight, expected, 1e-5f) << i;
  }
  // The IK pass hands the weight and the point to the animator (overall and body alike).
  EXPECT_NEAR(rig.animator->lookAtWeight(), expected, 1e-5f);
  EXPECT_NEAR(rig.animator->lookAtBodyWeight(), expected, 1e-5f);
  EXPECT_EQ(rig.animator->lookAtPosition(), Vec3(0, 1.6f, 10));
  // Holding stays true, so this also shows that a reload overrides it.
  rig.animator->SetBool("isReloading", true);
  for (int i = 0; i < 5; ++i) {
    rig.world.Step();
    // The same 30% step towards 0: 0.832 falls to 0.582 in the first frame and to about 0.140
    // after five.
    expected *= 0.7f;
    EXPECT_NEAR(rig.ik->lookWeight, expected, 1e-5f) << i;
  }
}

TEST(PlayerEffects, WindBlowsWhilePullingGlidingOrSprintingOnTheGround) {
  struct Case {
    const char* name;
    // glide is the animator's flag, glideState its actual state; they are set apart because wind
    // needs both.
    bool sprint, grapple, glide, ground, glideState;
    bool wind;
  };
  const Case cases[] = {
      {"standing", false, false, false, true, false, false},
      {"sprinting on the ground", true, false, false, true, false, true},
      {"sprinting in the air", true, false, false, false, false, false},
      {"pulling on the ground", false, true, false, true, false, true},
      {"gliding", false, false, true, false, true, true},
      {"gliding flag without the glide state", false, false, true, false, false, false},
      {"glide state without the flag", false, false, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    auto* wind = rig.world.SpawnWith<ParticleSystem>("Wind");
    // Keeps the system silent at the start, so that playing means the effect started it.
    wind->playOnAwake = false;
    rig.player->AddComponent<PlayerEffects>()->fastRunWindEffect = wind;
    rig.world.Step();
    rig.animator->SetBool("isSprinting", c.sprint);
    rig.animator->SetBool("grapple", c.grapple);
    rig.animator->SetBool("isGliding", c.glide);
    rig.animator->SetBool("OnGround", c.ground);
    if (c.glideState) rig.animator->Play("Glide", 0);
    rig.world.Step();
    EXPECT_EQ(wind->isPlaying(), c.wind);
  }
}

}  // namespace
}  // namespace cape::test
