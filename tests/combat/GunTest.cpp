// The gun against its rules: fire timing per mode, the magazine maths (counts below 0
// included), the automatic reload request, effects per shot, and the set-up error.
#include <cmath>

#include "player/IK.h"
#include "tests/combat/CombatRig.h"

namespace cape::test {
namespace {

// Only the pistol is carried and drawn; it waits `settle` frames so its counter is full.
struct PistolRig : CombatRig {
  explicit PistolRig(float dt = 0.02f) : CombatRig(dt) {
    weapons->startWeaponIndices = {1};
    weapons->index = 1;
    Step(10);
  }
  int fired() const { return 30 - pistol->bulletsInCurrentMag; }
};

struct TimingCase {
  const char* name;
  ShootingMode mode;
  bool autoFire;
  float dt;        // frame time
  int heldFrames;  // fire held this long (no input at all with autoFire)
  int expectedShots;
};

// fireRate 0.09 s. At 0.02 s a frame the counter passes it every 5th frame; at 0.25 s a frame
// it passes it every frame, and a frame fires at most once.
const TimingCase kTiming[] = {
    {"auto held fires at the fire rate", ShootingMode::Auto, false, 0.02f, 50, 10},
    {"auto held with long frames fires once a frame", ShootingMode::Auto, false, 0.25f, 8, 8},
    {"semi held fires once", ShootingMode::Semi, false, 0.02f, 50, 1},
    {"auto fire needs no button", ShootingMode::Semi, true, 0.02f, 50, 10},
};

TEST(Gun, FireTimingFollowsTheModeAndTheRate) {
  for (const auto& c : kTiming) {
    SCOPED_TRACE(c.name);
    PistolRig rig(c.dt);
    rig.pistol->shootingMode = c.mode;
    if (c.autoFire) {
      rig.pistol->autoFire = true;
      rig.Step(c.heldFrames);
    } else {
      rig.buttons().SetButtonDown("Fire");
      rig.Step(c.heldFrames);
    }
    EXPECT_EQ(rig.fired(), c.expectedShots);
    EXPECT_EQ(rig.Count("Bullet"), c.expectedShots) << "one projectile per shot and shoot point";
  }
}

TEST(Gun, SemiPressTooSoonAfterAShotIsLost) {
  PistolRig rig;
  rig.HoldFire(1);
  ASSERT_EQ(rig.fired(), 1);
  rig.HoldFire(1);  // two frames after the shot: 0.04 s < 0.09 s
  EXPECT_EQ(rig.fired(), 1);
  rig.Step(5);
  rig.HoldFire(1);
  EXPECT_EQ(rig.fired(), 2);
}

TEST(Gun, AShotLaunchesTheProjectileAndFlashesAndEjects) {
  PistolRig rig;
  Gun* gun = rig.pistol;
  gun->muzzleFlash = CombatRig::Effect("Flash");
  gun->flashPositionCorrector = Vec3(0, 0, 0.1f);
  gun->flashDestroyTime = 0.05f;
  gun->shellPrefab = MakeTemplate("test/Shell.json", Json::parse(R"({"name": "Shell", "components": [
      {"type": "BoxCollider", "fields": {"size": [0.01, 0.01, 0.03]}},
      {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false}}]})"));
  gun->shellDestroyTime = 1;
  GameObject* exit = rig.world.Spawn("Port", &gun->gameObject());
  gun->shellExitPoints = {&exit->transform(), &exit->transform()};
  auto* source = gun->GetComponent<AudioSource>();

  rig.HoldFire(1);
  ASSERT_EQ(rig.Count("Bullet"), 1);
  GameObject* bullet = rig.Last("Bullet");
  // Impulse 5 N s on 10 g along the muzzle's forward (+Z).
  const Vec3 v = bullet->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(v.z, 500, 1);
  EXPECT_NEAR(v.x, 0, 1e-3);
  EXPECT_EQ(bullet->GetComponent<Bullet>()->damage, 25);
  EXPECT_FLOAT_EQ(bullet->GetComponent<Bullet>()->force, 100) << "10 x the gun's force";
  EXPECT_EQ(rig.Count("Flash"), 1);
  EXPECT_EQ(rig.Count("Shell"), 2) << "one per exit point";
  EXPECT_EQ(source->oneShotCount(), 1u);
  // Shells leave with 2.5 up and 3 right (N s on 1 kg).
  rig.world.engine.ForEachLiveObject([&](GameObject& o) {
    if (o.name != "Shell") return;
    const Vec3 sv = o.GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(sv.y, 2.5f, 0.05f);
    EXPECT_NEAR(sv.x, 3.0f, 0.05f);
  });
  rig.Step(5);
  EXPECT_EQ(rig.Count("Flash"), 0) << "removed after its own time";
}

TEST(Gun, TwoShootPointsTakeTwoBulletsFromAMagazineOfOne) {
  PistolRig rig;
  Gun* gun = rig.pistol;
  GameObject* second = rig.world.Spawn("Muzzle2", &gun->gameObject());
  second->transform().setLocalPosition(Vec3(0.5f, 1.4f, 1));
  gun->shootPoints.emplace_back(&second->transform());
  gun->bulletsInCurrentMag = 1;
  gun->totalBullets = 30;
  rig.HoldFire(1);
  EXPECT_EQ(gun->bulletsInCurrentMag, -1);
  EXPECT_EQ(rig.Count("Bullet"), 2);
  gun->Reload();
  EXPECT_EQ(gun->bulletsInCurrentMag, 29);
  EXPECT_EQ(gun->totalBullets, 0);
}

struct ReloadCase {
  int mag, reserve, limit;
  int expectedMag, expectedReserve;
};

TEST(Gun, ReloadMovesBulletsFromTheReserve) {
  const ReloadCase cases[] = {
      {10, 50, 30, 30, 30},  // top up a part-full magazine
      {10, 10, 30, 20, 0},   // the reserve is not enough: all of it goes in
      {0, 50, 30, 30, 20},   // an empty magazine takes a full one
      {0, 12, 30, 12, 0},    // ... or what is left
      {-1, 30, 30, 29, 0},   // a count below 0 is made up
      {30, 5, 30, 30, 5},    // a full magazine takes nothing
      {0, 0, 30, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mag << " of " << c.limit << ", reserve " << c.reserve);
    PistolRig rig;
    Gun* gun = rig.pistol;
    gun->bulletsInCurrentMag = c.mag;
    gun->totalBullets = c.reserve;
    gun->magLimit = c.limit;
    rig.animator->SetBool("isReloading", true);
    rig.weapons->Reload();  // the animation event's way in
    EXPECT_EQ(gun->bulletsInCurrentMag, c.expectedMag);
    EXPECT_EQ(gun->totalBullets, c.expectedReserve);
    EXPECT_FALSE(gun->isReloading);
    EXPECT_FALSE(rig.animator->GetBool("isReloading"));
  }
}

TEST(Gun, AnEmptyMagazineAsksForAReloadEverySecondFrame) {
  PistolRig rig;
  Gun* gun = rig.pistol;
  gun->bulletsInCurrentMag = 0;
  gun->totalBullets = 30;
  auto* source = gun->GetComponent<AudioSource>();
  rig.buttons().SetButtonDown("Fire");
  gun->shootingMode = ShootingMode::Auto;
  std::string flags;
  for (int i = 0; i < 4; ++i) {
    rig.animator->SetBool("isReloading", false);
    rig.Step();
    flags += gun->isReloading ? 'T' : 'F';
    flags += rig.animator->GetBool("isReloading") ? 't' : 'f';
  }
  // The flag lives one frame; the frame after it skips the request (and plays no dry fire).
  EXPECT_EQ(flags, "TtFfTtFf");
  EXPECT_EQ(source->oneShotCount(), 2u) << "dry fire on the requesting frames";
  EXPECT_EQ(rig.Count("Bullet"), 0);
}

TEST(Gun, AnEmptyReserveNeverAsksForAReload) {
  PistolRig rig;
  rig.pistol->bulletsInCurrentMag = 0;
  rig.pistol->totalBullets = 0;
  rig.HoldFire(20);
  EXPECT_FALSE(rig.animator->GetBool("isReloading"));
  EXPECT_FALSE(rig.pistol->isReloading);
}

TEST(Gun, AimCorrectionTurnsTheMuzzlesAndTheHolder) {
  PistolRig rig;
  GameObject* aim = rig.world.Spawn("AimPoint");
  aim->transform().setPosition(Vec3(10, 1.4f, 1));  // off to the right of the hero
  rig.pistol->aimCorrector = &aim->transform();
  rig.pistol->correctAiming = true;
  rig.HoldFire(1);
  ASSERT_EQ(rig.fired(), 1);
  // The hero stands at the origin: yaw atan2(10, 1).
  EXPECT_NEAR(rig.hero->transform().eulerAngles().y, std::atan2(10.0f, 1.0f) * Rad2Deg, 0.01f)
      << "the holder faces the aim point";
  GameObject* bullet = rig.Last("Bullet");
  const Vec3 v = Normalized(bullet->GetComponent<Rigidbody>()->velocity());
  EXPECT_GT(v.x, 0.99f) << "the shot leaves towards the aim point";
}

TEST(Gun, AnArmedPersonAimsAtThePlayerWhoStays) {
  // The rig's hero is a city person here; two playable characters, the first of which leaves
  // at the end of the first frame (as the ones not chosen do).
  CombatRig rig;
  rig.hero->tag = "Untagged";
  GameObject* leaving = rig.world.Spawn("Leaving");
  leaving->tag = "Player";
  GameObject* chosen = rig.world.Spawn("Chosen");
  chosen->tag = "Player";
  chosen->transform().setPosition(Vec3(-10, 0, 0));
  IK* ik = rig.hero->AddComponent<IK>();
  GameObject* aim = rig.world.Spawn("AimPoint");  // outside the person, so facing it leaves it be
  rig.pistol->aimCorrector = &aim->transform();
  rig.pistol->aimTowardsPlayer = true;
  rig.weapons->startWeaponIndices = {1};
  rig.weapons->index = 1;
  Destroy(leaving);
  rig.Step(2);
  EXPECT_EQ(aim->transform().position(), Vec3(-10, 1.5f, 0)) << "1.5 above the player's feet";
  EXPECT_EQ(ik->lookAtTransform.get(), &aim->transform());
  EXPECT_NEAR(rig.hero->transform().eulerAngles().y, 270, 1e-3f) << "the person faces the player";
}

TEST(Gun, WithoutAProjectileItLogsOnceAndStaysUsable) {
  CombatRig rig;
  rig.pistol->bulletPrefab = TemplateRef{};
  auto* given = rig.pistol->gameObject().AddComponent<AudioSource>();
  rig.pistol->audioSource = given;
  rig.weapons->startWeaponIndices = {1};
  rig.weapons->index = 1;
  rig.Step(10);
  int errors = 0;
  for (const auto& l : rig.world.engine.log().lines()) errors += l.find("No Bullet or ShootPoint found!") != std::string::npos;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(rig.pistol->audioSource.get(), given) << "keeps the source of the scene data";
  rig.HoldFire(1);
  EXPECT_EQ(rig.pistol->bulletsInCurrentMag, 29);
  EXPECT_EQ(rig.Count("Bullet"), 0);
}

}  // namespace
}  // namespace cape::test
