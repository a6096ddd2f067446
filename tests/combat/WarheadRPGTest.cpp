// The rocket warhead: one explosion whenever the rocket goes - at its first contact or when the
// gun's timer removes it - that hurts every damageable collider in reach (the shooter too), gives
// a body one impulse per collider of it in reach, leaves a vehicle whose health sits above its
// colliders unhurt, and is heard on "Warhead Audio Source".
#include "combat/WarheadRPG.h"

#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "tests/combat/CombatFixture.h"

namespace cape::test {
namespace {

class WarheadRPGTest : public CombatFixture {
protected:
  WarheadRPG* Rocket(Vec3 at, Vec3 velocity = Vec3(0.0f)) {
    GameObject* o = world.Spawn("Rocket");
    o->transform().setPosition(at);
    o->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* w = o->AddComponent<WarheadRPG>();
    w->damage = 40;
    w->explosionRadius = 5;
    w->explosionForce = 10;
    w->explosionEffect = WriteTemplate("Blast", R"({"name": "Blast", "components": [{"type": "ParticleSystem", "fields": {"looping": false, "duration": 0.5}}]})");
    w->explosionAudio = AudioClipRef{std::make_shared<AudioClip>()};
    rb->setVelocity(velocity);
    return w;
  }
  Rigidbody* Crate(const std::string& name, Vec3 at, int colliders) {
    GameObject* o = world.Spawn(name);
    o->transform().setPosition(at);
    for (int i = 0; i < colliders; ++i) {
      GameObject* part = world.Spawn("Part", o);
      part->transform().setLocalPosition(Vec3(0, 0, 0.2f * static_cast<float>(i)));
      part->AddComponent<BoxCollider>()->size = Vec3(0.2f);
    }
    auto* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = false;
    return rb;
  }
};

TEST_F(WarheadRPGTest, ARocketThatHitsNothingExplodesWhenItsTimeRunsOutAndHurtsTheShooter) {
  WarheadRPG* rocket = Rocket({0, 5, 0});
  HitRecorder* shooter = SpawnProbe("Player", {2, 5, 0});
  HitRecorder* far = SpawnProbe("Far", {20, 5, 0});
  Destroy(&rocket->gameObject(), 1.0f);  // the gun's bulletDestroyTime
  world.RunSeconds(0.9f);
  EXPECT_EQ(CountNamed("Blast"), 0);
  world.RunSeconds(0.2f);
  EXPECT_EQ(CountNamed("Blast"), 1);
  EXPECT_EQ(shooter->hits, (std::vector<float>{40}));
  EXPECT_EQ(shooter->attackers, (std::vector<std::string>{"Rocket"}));
  EXPECT_TRUE(far->hits.empty());
  EXPECT_EQ(CountNamed("Warhead Audio Source"), 1);
  world.RunSeconds(3.1f);
  EXPECT_EQ(CountNamed("Warhead Audio Source"), 0);
  world.RunSeconds(2.5f);  // the effect's duration + 5 s after the blast
  EXPECT_EQ(CountNamed("Blast"), 0);
}

TEST_F(WarheadRPGTest, TheFirstContactDestroysTheRocketThere) {
  StaticBox("Wall", {0, 1, 6}, {4, 4, 0.2f});
  HitRecorder* target = SpawnProbe("Target", {0, 1, 5.5f});
  WarheadRPG* rocket = Rocket({0, 1, 0}, {0, 0, 20});
  Ref<GameObject> alive(&rocket->gameObject());
  world.RunSeconds(0.5f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(target->hits, (std::vector<float>{40}));
  int blasts = 0;
  world.engine.ForEachLiveObject([&](GameObject& g) {
    if (g.name != "Blast") return;
    ++blasts;
    EXPECT_GT(g.transform().position().z, 4.5f);
  });
  EXPECT_EQ(blasts, 1);
}

TEST_F(WarheadRPGTest, ABodyTakesOneImpulsePerColliderInReachAndAVehicleIsThrownButUnhurt) {
  Rigidbody* one = Crate("One", {-2, 5, 0}, 1);
  Rigidbody* three = Crate("Three", {2, 5, 0}, 3);
  VehicleHealthManager* car = SpawnCar("Car", {0, 0, 3});
  world.Step();
  WarheadRPG* rocket = Rocket({0, 5, 0});
  Destroy(&rocket->gameObject());
  world.Step();
  const float v1 = Magnitude(one->velocity()), v3 = Magnitude(three->velocity());
  EXPECT_GT(v1, 0.5f);
  // Three colliders at about the same distance: three impulses on a body of the same mass.
  EXPECT_NEAR(v3 / v1, 3, 0.3f);
  EXPECT_GT(Magnitude(car->GetComponent<Rigidbody>()->velocity()), 0.0f);
  EXPECT_FLOAT_EQ(car->GetCurrentHealth(), 100);
}

}  // namespace
}  // namespace cape::test
