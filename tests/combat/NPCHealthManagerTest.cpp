// People's health: blows turn the person to the attacker and play the hit reaction until the
// last one kills; death drops 0..3 cash pickups around the body, hands the skeleton to physics
// (through OnDie -> Die) and removes the body 15 s later; hits after death change nothing; a
// fast vehicle kills outright and a slow one or an untagged body does nothing.
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/physics/CapsuleCollider.h"
#include "tests/combat/CombatFixture.h"

namespace cape::test {
namespace {

// Each test spawns people through the fixture, steps the world so their components have started,
// then causes harm by a direct call or a physics contact and reads back health, flags and scene
// objects. SetUp writes the cash template again for each test, and a person drops it only where
// the test assigns it to cashPickup. Delays are measured in simulated time, so how far the world
// has run between two calls matters.
class NPCHealthManagerTest : public CombatFixture {
protected:
  void SetUp() override {
    cash = WriteTemplate("Cash", R"({"name": "Cash", "components": [{"type": "SphereCollider", "fields": {"radius": 0.2, "isTrigger": true}}]})");
  }
  TemplateRef cash;
};

TEST_F(NPCHealthManagerTest, ThreeBlowsOfTenKillAPersonOfThirtyOnTheThird) {
  NPCHealthManager* npc = SpawnPerson("Person", {0, 0, 0}, 30);
  npc->cashPickup = cash;
  int hitsSeen = 0;
  npc->OnGetDamage.AddListener([&] { ++hitsSeen; });
  GameObject* attacker = world.Spawn("Attacker");
  attacker->transform().setPosition({3, 0, 3});  // ahead and to the right: yaw 45
  world.Step();

  npc->GetDamage(10, &attacker->transform());
  EXPECT_FLOAT_EQ(npc->GetCurrentHealth(), 20);
  EXPECT_NEAR(ToEuler(npc->transform().rotation()).y, 45, 1e-3);
  EXPECT_EQ(npc->GetComponent<Animator>()->GetCurrentStateName(0), "HitReaction");
  world.Step(10);
  npc->GetDamage(10, &attacker->transform());
  EXPECT_TRUE(npc->isAlive());
  EXPECT_FALSE(npc->ragdolled());

  npc->GetDamage(10, &attacker->transform());
  EXPECT_EQ(hitsSeen, 3);
  EXPECT_FALSE(npc->isAlive());
  EXPECT_TRUE(npc->ragdolled());
  // The number of drops is random, so it is kept as the baseline for the fourth hit instead of
  // being compared with a fixed count.
  const int drops = CountNamed("Cash");
  EXPECT_GE(drops, 0);
  EXPECT_LE(drops, 3);

  // Later hits change nothing: no reaction, no more cash.
  npc->GetDamage(10, &attacker->transform());
  EXPECT_EQ(hitsSeen, 3);
  EXPECT_FLOAT_EQ(npc->GetCurrentHealth(), 0);
  EXPECT_EQ(CountNamed("Cash"), drops);

  // The reference reads empty once the object is removed, whereas the raw npc pointer must not be
  // used after that.
  Ref<GameObject> body(&npc->gameObject());
  // No frame has run since the killing blow, so the delay is measured from here: 14.9 s falls just
  // short of 15 s, and 0.2 s more passes it.
  world.RunSeconds(14.9f);
  EXPECT_TRUE(body);
  world.RunSeconds(0.2f);
  EXPECT_FALSE(body);
}

TEST_F(NPCHealthManagerTest, DeathDropsZeroToThreePickupsScatteredAroundTheBody) {
  int seen[4] = {0, 0, 0, 0};
  for (int seed = 0; seed < 40; ++seed) {
    // A fixed seed per round repeats the same drops on each run, so the coverage check at the end
    // does not depend on luck.
    Random::Current().Seed(static_cast<std::uint64_t>(seed));
    NPCHealthManager* npc = SpawnPerson("Person", {10, 0, 0}, 5);
    npc->cashPickup = cash;
    world.Step();
    // Health 5 less 5 is exactly 0, which already counts as death, and the blow has no attacker to
    // turn to.
    npc->GetDamage(5, nullptr);
    int n = 0;
    world.engine.ForEachLiveObject([&](GameObject& g) {
      if (g.parent() || g.name != "Cash") return;
      const Vec3 p = g.transform().position();
      EXPECT_LE(std::fabs(p.x - 10), 0.5f);
      EXPECT_LE(std::fabs(p.z), 0.5f);
      EXPECT_FLOAT_EQ(p.y, 0.1f);
      ++n;
      // Destruction completes at the end of the frame. The Step closing the round therefore clears
      // the cash and the body before the next seed counts its own.
      Destroy(&g);
    });
    // Has to stop the test here, because a larger n would index past the four counters.
    ASSERT_LE(n, 3);
    ++seen[n];
    Destroy(&npc->gameObject());
    world.Step();
  }
  for (int n = 0; n < 4; ++n) EXPECT_GT(seen[n], 0) << n << " pickups never dropped";
}

TEST_F(NPCHealthManagerTest, AFastVehicleKillsOutrightAndNothingElseDoes) {
  struct Case {
    const char* name;
    const char* tag;
    float speed;
    bool dies;
  } cases[] = {{"FastCar", "Vehicle", 14, true}, {"SlowCar", "Vehicle", 8, false}, {"FastCrate", "Untagged", 14, false}};
  float x = 0;
  for (const Case& c : cases) {
    NPCHealthManager* npc = SpawnPerson(std::string("Person ") + c.name, {x, 0, 0}, 500);
    GameObject* car = world.Spawn(c.name);
    car->tag = c.tag;
    // The box is 1 m deep, so its front starts at z -2.5. In 0.5 s the slow car can cover 4 m and
    // the fast one 7 m, so both reach the person and speed decides the outcome.
    car->transform().setPosition({x, 0.8f, -3});
    car->AddComponent<BoxCollider>()->size = Vec3(1.6f, 1.2f, 1);
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1000;
    // Without gravity the box keeps its height, spanning y 0.2 to 1.4, clear of the ground.
    rb->useGravity = false;
    world.Step();
    rb->setVelocity({0, 0, c.speed});
    world.RunSeconds(0.5f);
    EXPECT_EQ(!npc->isAlive(), c.dies) << c.name;
    EXPECT_EQ(npc->ragdolled(), c.dies) << c.name;
    // The impact takes health from 500 to below zero instead of stopping at 0.
    if (c.dies) EXPECT_LE(npc->GetCurrentHealth(), -1) << c.name;
    else EXPECT_FLOAT_EQ(npc->GetCurrentHealth(), 500) << c.name;
    // All cases share one world, so the spacing keeps earlier cars and bodies away from the next
    // person.
    x += 10;
  }
}

TEST_F(NPCHealthManagerTest, DieHandsTheSkeletonToPhysicsOnceWithOneDeathCry) {
  NPCHealthManager* npc = SpawnPerson("Person", {0, 0, 0});
  AudioClipRef cry{std::make_shared<AudioClip>()};
  // With a single clip in the list, the cry that gets picked is known.
  npc->deathSoundClips = {cry};
  world.Step();
  npc->Die();
  auto* source = npc->GetComponent<AudioSource>();
  EXPECT_EQ(source->clip, cry);
  EXPECT_FALSE(npc->GetComponent<Animator>()->enabled());
  EXPECT_TRUE(npc->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(npc->GetComponent<CapsuleCollider>()->isTrigger);
  auto* ragdoll = npc->GetComponent<Ragdoll>();
  EXPECT_TRUE(ragdoll->simulated());
  // A second Die (the run-over path after OnDie) leaves the fall alone.
  world.RunSeconds(0.3f);
  // Emptying the clip exposes a second cry: if Die picked a sound again, the source would hold a
  // clip.
  source->clip = AudioClipRef{};
  npc->Die();
  EXPECT_FALSE(source->clip);
  // The checks come 5.3 s after the first Die, when the fall must have settled: each body still
  // above y 0 and nearly at rest.
  world.RunSeconds(5);
  for (Rigidbody* rb : ragdoll->bodies()) {
    EXPECT_GT(rb->position().y, 0) << rb->gameObject().name;
    EXPECT_LT(Magnitude(rb->velocity()), 0.1f) << rb->gameObject().name;
  }
}

}  // namespace
}  // namespace cape::test
