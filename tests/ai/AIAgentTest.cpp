// A city person's steering: towards the player while an aggressive person chases him, away from
// him otherwise, standing within the stopping distance, and turning away from what its five
// feeler rays touch.
#include <cmath>

#include "ai/AIAgent.h"
#include "ai/AIBehaviour.h"
#include "tests/kit/CharacterFixture.h"

namespace cape::test {
namespace {

constexpr int kPeopleLayer = 17;

class AIAgentTest : public CharacterFixture {
protected:
  // A walker of the given temper at the origin facing +Z, the player at `playerAt`.
  void Person(int aggression, Vec3 playerAt, float stopDistance = 1) {
    SpawnCharacter();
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

}  // namespace
}  // namespace cape::test
