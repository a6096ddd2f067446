// A city person's steering: towards the player while an aggressive person chases him, away from
// him otherwise, standing within the stopping distance, and turning away from what its five
// feeler rays touch.
#include <cmath>

#include "ai/AIAgent.h"
#include "ai/AIBehaviour.h"
#include "platform/kit/city/CityGenerator.h"
#include "tests/kit/CharacterFixture.h"

namespace cape::test {
namespace {

constexpr int kPeopleLayer = 17;

class AIAgentTest : public CharacterFixture {
protected:
  // A walker of the given temper at the origin facing +Z, the player at `playerAt`.
  void Person(int aggression, Vec3 playerAt, float stopDistance = 1, Vec3 feet = Vec3(0.0f)) {
    SpawnCharacter(feet);
    driver->set_enabled(false);
    character->gameObject().layer = kPeopleLayer;
    player = world.Spawn("Player");
    player->tag = "Player";
    player->transform().setPosition(playerAt);
    mind = character->gameObject().AddComponent<AIBehaviour>();
    mind->aggressionProbability = aggression;
    mind->minDistanceForWeaponAttack = stopDistance;
    agent = character->gameObject().AddComponent<AIAgent>();
    agent->rayLength = 2;
    agent->maxAngle = 40;
    agent->turnSpeed = 100;
    agent->detectableLayers = LayerMask{1 << 0};
    world.Step();
  }
  // Horizontal velocity after a second of steering.
  Vec3 SteerFor(float seconds = 1) {
    world.RunSeconds(seconds);
    return HorizontalVelocity();
  }

  // Takes the case's person and player out of the world before the next case.
  void Clear() {
    character->gameObject().SetActive(false);
    player->SetActive(false);
  }

  GameObject* player = nullptr;
  AIBehaviour* mind = nullptr;
  AIAgent* agent = nullptr;
};

TEST_F(AIAgentTest, ChasersRunAtThePlayerAndEveryoneElseMovesAway) {
  struct Case {
    const char* what;
    int aggression;
    AgentState state;
    float expectedZ;  // velocity along Z; the player stands at +Z
  };
  const Case cases[] = {
      {"an aggressive chaser runs towards him", 10, AgentState::RunTowards, 5},
      {"an aggressive attacker runs towards him", 10, AgentState::Insane, 5},
      {"an aggressive walker walks away", 10, AgentState::Normal, -2},
      {"a calm person told to attack runs away", 0, AgentState::Insane, -5},
      {"a calm walker walks away", 0, AgentState::Normal, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Person(c.aggression, Vec3(0, 0, 40));
    mind->agentCurrentState = c.state;
    const Vec3 v = SteerFor();
    EXPECT_NEAR(v.z, c.expectedZ, 0.3f);
    EXPECT_NEAR(v.x, 0, 0.3f);
    Clear();
  }
}

TEST_F(AIAgentTest, TheStoppingDistanceHoldsAChaserAndAFleeingPersonHardlyEver) {
  struct Case {
    const char* what;
    int aggression;
    AgentState state;
    float playerDistance, stopDistance;
    bool moves;
  };
  const Case cases[] = {
      {"a chaser beyond the distance runs", 10, AgentState::RunTowards, 8, 5, true},
      {"a chaser within it stands", 10, AgentState::RunTowards, 4, 5, false},
      // The distance keeps its fraction of a metre: at 4.5 m, 4.9 holds him and 4.2 does not.
      {"a chaser 0.4 m within a fractional distance stands", 10, AgentState::RunTowards, 4.5f, 4.9f, false},
      {"a chaser 0.3 m beyond a fractional distance runs", 10, AgentState::RunTowards, 4.5f, 4.2f, true},
      {"fleeing at 2 m, move vector 200 long, distance 150: moves", 0, AgentState::Insane, 2, 150, true},
      {"fleeing at 2 m, distance 250: stands", 0, AgentState::Insane, 2, 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Person(c.aggression, Vec3(0, 0, c.playerDistance), c.stopDistance);
    mind->agentCurrentState = c.state;
    const float speed = Magnitude(SteerFor(0.2f));
    if (c.moves) EXPECT_GT(speed, 1);
    else EXPECT_LT(speed, 0.1f);
    Clear();
  }
}

TEST_F(AIAgentTest, TurnsAwayFromWhatTheRaysTouch) {
  struct Case {
    const char* what;
    bool front, left, right;
    float turn;  // sign of the yaw change in one frame
  };
  const Case cases[] = {
      {"nothing ahead: no turn", false, false, false, 0},
      {"front only: turns left", true, false, false, -1},
      {"front and left: turns right", true, true, false, 1},
      {"front and both sides: no turn", true, true, true, 0},
      {"left only: turns right", false, true, false, 1},
      {"right only: turns left", false, false, true, -1},
      {"left and right, front free: turns right", false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The player far behind: the calm walker walks on along +Z.
    Person(0, Vec3(0, 0, -60));
    std::vector<GameObject*> boxes;
    auto box = [&](Vec3 at) { boxes.push_back(&StaticBox("Box", at, Vec3(0.4f, 1, 0.4f))->gameObject()); };
    if (c.front) box(Vec3(0, 0.5f, 2.2f));
    if (c.left) box(Vec3(-1.0f, 0.5f, 1.2f));
    if (c.right) box(Vec3(1.0f, 0.5f, 1.2f));
    const float before = Yaw();
    world.Step();
    const float turned = Yaw() - before;
    if (c.turn == 0) EXPECT_NEAR(turned, 0, 0.05f);
    else EXPECT_NEAR(turned, c.turn * 100 * kStep, 0.3f);
    Clear();
    for (GameObject* b : boxes) b->SetActive(false);
  }
}


// In a generated city (its layout only: blocks of 36 m between streets 14 m wide, on lines at
// -50, 0 and 50) a walker keeps to the sidewalks and crosses on the zebras; running away takes the
// straight way over the road.
TEST_F(AIAgentTest, WalkersKeepToTheSidewalksAndCrossOnTheZebras) {
  auto* city = world.SpawnWith<CityGenerator>("City");
  city->blocksX = 2;
  city->blocksZ = 2;
  struct Case {
    const char* what;
    Vec3 feet, playerAt;
    AgentState state;
    bool staysOnTheWalk;
    float endXBelow;  // where it ends up along X (the road lies between x -7 and 7)
    float endXAbove;
  } cases[] = {
      {"a walker at the kerb walks on along it", {8, 0, 15}, {40, 0, 15}, AgentState::Normal, true, 8.5f, 6.5f},
      {"a walker at a zebra crosses the street on it", {8, 0, 9}, {40, 0, 9}, AgentState::Normal, true, -7, -40},
      {"a walker on the road goes back to the sidewalk", {3, 0, 25}, {40, 0, 40}, AgentState::Normal, false, 100, 6.5f},
      {"a runner crosses the road anywhere", {8, 0, 25}, {40, 0, 25}, AgentState::Insane, false, -7, -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Person(0, c.playerAt, 1, c.feet);
    mind->agentCurrentState = c.state;
    bool offTheWalk = false;
    float travelled = 0;
    Vec3 last = character->transform().position();
    for (int frame = 0; frame < 400; ++frame) {
      world.Step();
      const Vec3 at = character->transform().position();
      travelled += Distance(at, last);
      last = at;
      if (frame > 40) offTheWalk = offTheWalk || !city->Walkable(at);  // a walker starting on the road has 2 s
    }
    EXPECT_EQ(!offTheWalk, c.staysOnTheWalk);
    EXPECT_LT(last.x, c.endXBelow);
    EXPECT_GT(last.x, c.endXAbove);
    EXPECT_GT(travelled, 5) << "it walks on, not stuck at the kerb";
    if (c.state == AgentState::Normal) EXPECT_TRUE(city->Walkable(last));
    Clear();
  }
}

// What the walkers read of the layout: the block squares and the zebras, not the carriageway.
TEST(CityWalkable, BlocksAndZebrasAreWalkedOnAndTheRoadIsNot) {
  SceneTestContext world{0.02f};
  auto* city = world.SpawnWith<CityGenerator>("City");
  city->blocksX = 2;
  city->blocksZ = 2;
  struct Case {
    Vec3 at;
    bool walkable;
  } cases[] = {
      {{25, 0, 25}, true},   {{7.2f, 0, 25}, true},  {{6.8f, 0, 25}, false}, {{0, 0, 25}, false},
      {{0, 0, 9}, true},     {{5, 0, 8}, true},      {{0, 0, 7.2f}, false},  {{0, 0, 11}, false},
      {{6.5f, 0, 9}, true}, {{25, 0, 41}, true},    {{25, 0, -45}, false},  {{0, 0, 0}, false},
      {{-45, 0, -9}, true},  {{-60, 0, 25}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(city->Walkable(c.at), c.walkable) << c.at.x << ", " << c.at.z;
  const Vec3 back = city->NearestSidewalk(Vec3(3, 0, 25));
  EXPECT_TRUE(city->Walkable(back));
  EXPECT_NEAR(back.x, 8, 1e-3f);
  EXPECT_NEAR(back.z, 25, 1e-3f);
}

}  // namespace
}  // namespace cape::test
