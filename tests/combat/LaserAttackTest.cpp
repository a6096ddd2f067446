// The laser: a second on a target deals `damage` whatever the frame rate, the beam burns 2
// energy per second and goes out when the energy is spent (and gives it back once off), any of
// sprinting, a drawn gun, the grapple or crawling puts it out in the same frame, a body is
// pushed per second of contact, a spent target is pushed but not hurt, and the hero turns to
// where the camera looks; a struck car or bike leaves the traffic's control by the beam itself.
#include "combat/LaserAttack.h"

#include "platform/animation/Animator.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/BikeController.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/physics/BoxCollider.h"
#include "vehicles/BikeComponents.h"
#include "vehicles/CarComponents.h"
#include "platform/kit/laser/LaserBeam.h"
#include "platform/render/Camera.h"
#include "player/PlayerHealthManager.h"
#include "tests/combat/CombatFixture.h"

namespace cape::test {
namespace {

class LaserAttackTest : public CombatFixture {
protected:
  void SetUp() override {
    GameObject* c = world.Spawn("Main Camera");
    c->tag = "MainCamera";
    c->AddComponent<Camera>();
    c->transform().setPosition({0, 1.6f, -3});
    camera = &c->transform();
    hero = world.Spawn("Hero");
    hero->transform().setRotation(Euler(0, -90, 0));
    animator = hero->AddComponent<Animator>();
    animator->controller =
        AnimatorControllerRef{AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json")};
    health = hero->AddComponent<PlayerHealthManager>();
    health->maxHealth = 100;
    health->maxEnergy = 10;
    health->regainAfterSeconds = 1;
    laser = hero->AddComponent<LaserAttack>();
    laser->laserPrefab = WriteTemplate("Beam", R"({"name": "Beam", "components": [{"type": "LaserBeam"}]})");
    laser->damage = 30;
    laser->range = 40;
    laser->detectableLayers = LayerMask::Everything();
    laser->forceToApplyOnObject = 5;
  }
  // Holds the laser for `seconds` at `fps` frames per second.
  void Hold(float seconds, float fps) {
    const int frames = static_cast<int>(seconds * fps + 0.5f);
    for (int i = 0; i < frames; ++i) {
      laser->SetLaserInput(true);
      world.engine.Frame(1.0f / fps);
    }
  }
  Transform* camera = nullptr;
  GameObject* hero = nullptr;
  Animator* animator = nullptr;
  PlayerHealthManager* health = nullptr;
  LaserAttack* laser = nullptr;
};

class LaserFrameRateTest : public LaserAttackTest, public ::testing::WithParamInterface<float> {};

TEST_P(LaserFrameRateTest, ASecondOnATargetDealsTheDamagePerSecond) {
  HitRecorder* target = SpawnProbe("Target", {0, 1.6f, 6}, Vec3(1));
  world.Step();
  Hold(1, GetParam());
  EXPECT_TRUE(laser->beamOn());
  EXPECT_NEAR(target->total(), 30, 30 / GetParam() + 1e-3f);
  EXPECT_EQ(target->attackers.back(), "Hero");
  // Spent 2 per second, nothing regained while held.
  EXPECT_NEAR(health->GetEnergy(), 10 - 2, 2 / GetParam() + 1e-3f);
  // He faces where the camera looks.
  EXPECT_NEAR(ToEuler(hero->transform().rotation()).y, 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Rates, LaserFrameRateTest, ::testing::Values(20.0f, 60.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "fps"; });

TEST_F(LaserAttackTest, SpentEnergyPutsTheBeamOutAndItComesBackOnceOff) {
  HitRecorder* target = SpawnProbe("Target", {0, 1.6f, 6}, Vec3(1));
  world.Step();
  health->ConsumeEnergy(9);  // 1 left: half a second of beam
  Hold(0.4f, 20);
  EXPECT_TRUE(laser->beamOn());
  Hold(0.3f, 20);
  EXPECT_FALSE(laser->beamOn());
  EXPECT_LE(health->GetEnergy(), 0);
  const float dealt = target->total();
  EXPECT_NEAR(dealt, 30 * 0.5f, 30 * 0.05f + 1e-3f);
  Hold(0.8f, 20);  // held on within the refill delay: nothing
  EXPECT_FLOAT_EQ(target->total(), dealt);
  // Released: after the refill delay the energy climbs at 2 per second.
  for (int i = 0; i < 60; ++i) world.engine.Frame(0.05f);
  EXPECT_GT(health->GetEnergy(), 2.5f);
}

// Exactly nothing left (not a hair below zero) is spent too: the beam stays out.
TEST_F(LaserAttackTest, NoBeamAtExactlyZeroEnergy) {
  HitRecorder* target = SpawnProbe("Target", {0, 1.6f, 6}, Vec3(1));
  world.Step();
  health->ConsumeEnergy(10);
  ASSERT_EQ(health->GetEnergy(), 0.0f);
  Hold(0.5f, 20);
  EXPECT_FALSE(laser->beamOn());
  EXPECT_TRUE(target->hits.empty());
}

TEST_F(LaserAttackTest, BusyMovesPutTheBeamOutInTheSameFrame) {
  for (const char* busy : {"isSprinting", "isHoldingWeapon", "grapple", "isCrawling", "DriveCar", "DriveBike"}) {
    world.Step();
    Hold(0.2f, 20);
    ASSERT_TRUE(laser->beamOn()) << busy;
    animator->SetBool(busy, true);
    Hold(0.05f, 20);
    EXPECT_FALSE(laser->beamOn()) << busy;
    animator->SetBool(busy, false);
  }
}

TEST_F(LaserAttackTest, PushesABodyPerSecondAndASpentTargetTakesNoDamage) {
  HitRecorder* crate = SpawnProbe("Crate", {0, 1.6f, 6}, Vec3(1));
  auto* rb = crate->gameObject().AddComponent<Rigidbody>();
  rb->useGravity = false;
  crate->health = 0;
  world.Step();
  Hold(0.5f, 20);
  EXPECT_TRUE(crate->hits.empty());
  // 5 m/s per second of contact along the beam, for half a second.
  EXPECT_NEAR(rb->velocity().z, 2.5f, 0.3f);
}

// A traffic car or bike without any health (and so without a hit of its own to stop it) is
// taken out of the traffic when the beam touches one of its parts.
TEST_F(LaserAttackTest, AStruckVehicleLeavesTheTrafficWithoutAnyHealth) {
  for (const bool bike : {false, true}) {
    SCOPED_TRACE(bike ? "bike" : "car");
    GameObject* vehicle = world.Spawn(bike ? "Bike" : "Car");
    vehicle->transform().setPosition({0, 1, 6});
    auto* rb = vehicle->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* ai = vehicle->AddComponent<AIVehicle>();
    ai->vehicleStatus = AIVehicle::DrivenByAI;
    bool* driving = nullptr;
    if (bike) {
      vehicle->AddComponent<BikeController>();
      driving = &vehicle->AddComponent<BikeComponents>()->driving;
    } else {
      vehicle->AddComponent<CarController>();
      driving = &vehicle->AddComponent<CarComponents>()->driving;
    }
    *driving = true;
    GameObject* body = world.Spawn("Body", vehicle);
    body->transform().setLocalPosition({0, 0.6f, 0});
    body->AddComponent<BoxCollider>()->size = Vec3(2);
    world.Step();
    ASSERT_EQ(ai->vehicleStatus, AIVehicle::DrivenByAI);
    Hold(0.2f, 20);
    EXPECT_FALSE(*driving);
    EXPECT_EQ(ai->vehicleStatus, AIVehicle::EmptyOn);
    Destroy(vehicle);
    laser->SetLaserInput(false);
    world.Step(40);  // the energy comes back
  }
}

}  // namespace
}  // namespace cape::test
