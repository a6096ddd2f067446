// A city person's mind: the start roll of temper and gun, and the choice between walking,
// running, fists and the gun by the distance to the player.
#include <gtest/gtest.h>

#include "ai/AIBehaviour.h"
#include "combat/MeleeCombatSystem.h"
#include "combat/WeaponManager.h"
#include "platform/core/Random.h"
#include "platform/data/Dump.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

constexpr float kWeapon = 10;  // minDistanceForWeaponAttack
constexpr float kMelee = 1.5f;  // minDistanceForMeleeAttack

class AIBehaviourTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    player = world.Spawn("Player");
    player->tag = "Player";
  }

  // A person at the origin with fists and, in its weapon holder, one gun model; the mind is
  // listed before the weapon manager, as the person templates list them.
  AIBehaviour* Person(int aggression, int armed) {
    GameObject* p = world.Spawn("Person");
    GameObject* holder = world.Spawn("WeaponHolder", p);
    world.Spawn("Empty", holder);
    world.Spawn("Pistol", holder);
    melee = p->AddComponent<MeleeCombatSystem>();
    mind = p->AddComponent<AIBehaviour>();
    mind->aggressionProbability = aggression;
    mind->armedProbability = armed;
    mind->minDistanceForWeaponAttack = kWeapon;
    mind->minDistanceForMeleeAttack = kMelee;
    weapons = p->AddComponent<WeaponManager>();
    weapons->weaponHolder = &holder->transform();
    world.Step();
    return mind;
  }
  void PlayerAt(float distance) {
    player->transform().setPosition(Vec3(0, 0, distance));
    world.Step();
  }
  bool Punching() const {
    const AssetDatabase* db = world.engine.GetSystem<AssetDatabase>();
    const Json o = DumpObject(melee->gameObject(), db->project());
    for (const Json& c : o["components"])
      if (c["type"] == "MeleeCombatSystem") return c["fields"]["attack"].get<bool>();
    return false;
  }

  SceneTestContext world;
  GameObject* player = nullptr;
  AIBehaviour* mind = nullptr;
  MeleeCombatSystem* melee = nullptr;
  WeaponManager* weapons = nullptr;
};

TEST_F(AIBehaviourTest, TheStartRollFollowsTheProbabilities) {
  struct Case {
    int aggression, armed;
    AgentBehaviour temper;
    std::size_t equipped;  // bare hands (+ the gun)
  };
  const Case cases[] = {
      {0, 10, AgentBehaviour::Normal, 1},     // never aggressive, so never armed
      {10, 0, AgentBehaviour::Aggressive, 1},
      {10, 10, AgentBehaviour::Aggressive, 2},
      {12, 10, AgentBehaviour::Aggressive, 2},  // above 10 counts as always
  };
  for (const Case& c : cases)
    for (int seed = 0; seed < 5; ++seed) {
      SCOPED_TRACE(testing::Message() << "aggression " << c.aggression << " armed " << c.armed << " seed " << seed);
      Random::Current().Seed(seed);
      // Any temper in the data is replaced by the roll.
      AIBehaviour* m = Person(c.aggression, c.armed);
      EXPECT_EQ(m->agentBehaviour, c.temper);
      EXPECT_EQ(weapons->equippedWeapons.size(), c.equipped);
      m->gameObject().SetActive(false);
    }
}

// A probability of 0 is never: not one roll of 0..9 in many comes out aggressive (or armed).
TEST_F(AIBehaviourTest, AProbabilityOfZeroNeverComesUp) {
  Random::Current().Seed(7);
  int aggressive = 0, armed = 0;
  for (int i = 0; i < 200; ++i) {
    aggressive += Person(0, 10)->agentBehaviour == AgentBehaviour::Aggressive;
    mind->gameObject().SetActive(false);
    armed += Person(10, 0) && weapons->equippedWeapons.size() > 1;
    mind->gameObject().SetActive(false);
  }
  EXPECT_EQ(aggressive, 0);
  EXPECT_EQ(armed, 0);
}

TEST_F(AIBehaviourTest, HalfTheRollsComeOutAggressiveAtFive) {
  int aggressive = 0;
  for (int i = 0; i < 200; ++i) {
    aggressive += Person(5, 0)->agentBehaviour == AgentBehaviour::Aggressive;
    mind->gameObject().SetActive(false);
  }
  EXPECT_GT(aggressive, 70);
  EXPECT_LT(aggressive, 130);
}

TEST_F(AIBehaviourTest, AnArmedAttackerShootsBetweenTheDistancesAndPunchesUpClose) {
  Person(10, 10);
  mind->UpdateAgentState(false);
  PlayerAt(6);  // between the two distances
  EXPECT_EQ(mind->agentCurrentState, AgentState::Insane);
  EXPECT_EQ(weapons->index, 1) << "the gun is drawn";
  EXPECT_FALSE(Punching());
  PlayerAt(5);
  EXPECT_EQ(weapons->index, 1) << "and kept";

  PlayerAt(1);  // within melee distance
  EXPECT_EQ(weapons->index, 0) << "back to fists";
  EXPECT_TRUE(Punching());

  PlayerAt(30);  // out of reach: the chase goes on, and from the next frame with open hands
  EXPECT_EQ(mind->agentCurrentState, AgentState::RunTowards);
  world.Step();
  EXPECT_FALSE(Punching());
}

TEST_F(AIBehaviourTest, TheChaseTurnsToAnAttackByDistanceAndArms) {
  struct Case {
    const char* what;
    int armed;
    float distance;
    AgentState after;
  };
  const Case cases[] = {
      {"far away: keeps running", 10, 25, AgentState::RunTowards},
      {"armed, between the distances: attacks", 10, 6, AgentState::Insane},
      {"unarmed, between the distances: keeps running", 0, 6, AgentState::RunTowards},
      {"unarmed, within melee distance: attacks", 0, 1, AgentState::Insane},
      {"exactly at the weapon distance: nothing happens", 10, kWeapon, AgentState::RunTowards},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Person(10, c.armed);
    mind->agentCurrentState = AgentState::RunTowards;
    PlayerAt(c.distance);
    EXPECT_EQ(mind->agentCurrentState, c.after);
    mind->gameObject().SetActive(false);
  }
}

TEST_F(AIBehaviourTest, APersonOfNormalTemperNeverAttacks) {
  Person(0, 0);
  for (AgentState s : {AgentState::Normal, AgentState::RunTowards, AgentState::Insane}) {
    mind->agentCurrentState = s;
    PlayerAt(1);
    EXPECT_EQ(mind->agentCurrentState, s) << "only others change a calm person's state";
    EXPECT_FALSE(Punching());
  }
  mind->UpdateAgentState(true);
  EXPECT_EQ(mind->agentCurrentState, AgentState::Normal);
}

}  // namespace
}  // namespace cape::test
