// The police car's controller: the start at the far end of a road path from the player, the
// brake near him, and the timed exit of its officer.
#include <gtest/gtest.h>

#include "ai/AIBehaviour.h"
#include "ai/CopVehicleAI.h"
#include "ai/PathFinding.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/WayPointLane.h"
#include "vehicles/CarComponents.h"
#include "vehicles/DriveVehicle.h"

namespace cape::test {
namespace {

constexpr int kNodeLayer = 9;

class CopVehicleAITest : public ::testing::Test {
protected:
  void SetUp() override {
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    player = world.Spawn("Player");
    player->tag = "Player";
    player->transform().setPosition(Vec3(3, 0, 0));
    player->transform().setRotation(Euler(0, 270, 0));  // facing the road
    finder = world.SpawnWith<PathFinding>("PathFinding");
    finder->nodeDetectionRadius = 5;
    finder->nodeLayer = LayerMask{1 << kNodeLayer};
  }
  // `count` linked nodes along +Z every 10 m from the player's side of the road.
  std::vector<GameObject*> Road(int count) { return WayPointLane(world, PointsAlongZ(count, 10, Vec3(0, 0.5f, 0)), kNodeLayer, false, "N"); }
  // A police vehicle at `at` (a car with its record, or a bike without) and its officer.
  CopVehicleAI* PoliceVehicle(Vec3 at, bool car = true) {
    GameObject* v = world.Spawn("Police");
    v->transform().setPosition(at);
    ai = v->AddComponent<AIVehicle>();
    if (car) parts = v->AddComponent<CarComponents>();
    GameObject* officer = world.Spawn("Officer");
    mind = officer->AddComponent<AIBehaviour>();
    mind->aggressionProbability = 10;
    mind->minDistanceForMeleeAttack = 1000;  // once set on the player, he stays in the attack
    drive = officer->AddComponent<DriveVehicle>();
    drive->agentType = AgentType::NPC;
    cop = v->AddComponent<CopVehicleAI>();
    cop->driver = &officer->transform();
    world.Step();
    drive->drive = false;  // seated: no wish to move
    return cop;
  }
  Vec3 Position() const { return cop->transform().position(); }

  SceneTestContext world{0.05f};
  GameObject* player = nullptr;
  PathFinding* finder = nullptr;
  AIVehicle* ai = nullptr;
  CarComponents* parts = nullptr;
  AIBehaviour* mind = nullptr;
  DriveVehicle* drive = nullptr;
  CopVehicleAI* cop = nullptr;
};

TEST_F(CopVehicleAITest, StartsAtTheFarEndAndHandsTheRestOfThePathToTheDriver) {
  auto nodes = Road(8);
  finder->pathLength = 5;
  Random::Current().Seed(3);
  PoliceVehicle(Vec3(100, 0, 100));
  // Whichever way was drawn, the road from the node by the player runs along +Z only.
  const Transform* last = &nodes[4]->transform();
  EXPECT_EQ(ai->currentNode.get(), last);
  EXPECT_LT(Distance(Position(), last->position() + Vec3(0, 2, 0)), 3);
  ASSERT_EQ(cop->nodes.size(), 4u);
  EXPECT_EQ(cop->nodes.front().get(), &nodes[0]->transform());
  EXPECT_FALSE(ai->forceBrake) << "40 m from the player";
  // Faces the way back towards the player.
  EXPECT_LT(cop->transform().forward().z, -0.99f);
}

// The brake comes on within 15 m of the path's first node (the one by the player), not before.
TEST_F(CopVehicleAITest, BrakesWithinFifteenMetresOfTheFirstNode) {
  auto nodes = Road(8);
  finder->pathLength = 5;
  Random::Current().Seed(3);
  PoliceVehicle(Vec3(100, 0, 100));
  const Vec3 first = cop->nodes.front()->position();  // the node by the player
  for (float metres : {30.0f, 16.0f, 15.5f}) {
    cop->transform().setPosition(first + Vec3(0, 0, metres));
    world.Step();
    EXPECT_FALSE(ai->forceBrake) << metres << " m";
  }
  cop->transform().setPosition(first + Vec3(0, 0, 14.5f));
  world.Step();
  EXPECT_TRUE(ai->forceBrake) << "14.5 m";
}

TEST_F(CopVehicleAITest, TheSpawnOffsetStaysWithinMinusTwoToOne) {
  Road(1);
  finder->pathLength = 1;
  bool sawMinusTwo = false;
  for (int seed = 0; seed < 40; ++seed) {
    Random::Current().Seed(seed);
    PoliceVehicle(Vec3(50, 0, 50));
    const Vec3 off = Position() - Vec3(0, 0.5f, 0);
    for (float axis : {off.x, off.z}) {
      EXPECT_GE(axis, -2);
      EXPECT_LE(axis, 1);
      sawMinusTwo = sawMinusTwo || axis == -2;
    }
    EXPECT_EQ(off.y, 2);
    cop->gameObject().SetActive(false);
    mind->gameObject().SetActive(false);
  }
  EXPECT_TRUE(sawMinusTwo);
}

TEST_F(CopVehicleAITest, ASingleNodePathBrakesAtOnceAndLetsTheOfficerOutOnce) {
  Road(1);
  finder->pathLength = 1;
  PoliceVehicle(Vec3(50, 0, 50));
  EXPECT_LT(Distance(Position(), Vec3(0, 0.5f, 0)), 3.5f);
  world.Step();
  EXPECT_TRUE(ai->forceBrake);
  parts->driving = true;  // the officer sits at the wheel

  world.RunSeconds(2.9f);
  EXPECT_FALSE(drive->drive) << "not before 3 s";
  world.RunSeconds(0.2f);
  EXPECT_TRUE(drive->drive) << "told to get out";
  EXPECT_EQ(mind->agentCurrentState, AgentState::Normal);
  world.RunSeconds(2.8f);
  EXPECT_EQ(mind->agentCurrentState, AgentState::Normal) << "not before 6 s";
  world.RunSeconds(0.2f);
  EXPECT_EQ(mind->agentCurrentState, AgentState::Insane);

  // Out of range and back: the sequence does not run again, the brake stays on.
  drive->drive = false;
  mind->agentCurrentState = AgentState::Normal;
  cop->transform().setPosition(Vec3(0, 0, 60));
  world.Step();
  cop->transform().setPosition(Vec3(0, 0, 1));
  world.RunSeconds(7);
  EXPECT_FALSE(drive->drive);
  EXPECT_EQ(mind->agentCurrentState, AgentState::Normal);
  EXPECT_TRUE(ai->forceBrake);
}

TEST_F(CopVehicleAITest, APoliceBikeRiderIsNeverToldToGetOffAndAttacksAfterFiveSeconds) {
  Road(1);
  finder->pathLength = 1;
  PoliceVehicle(Vec3(50, 0, 50), false);
  world.RunSeconds(4.9f);
  EXPECT_EQ(mind->agentCurrentState, AgentState::Normal);
  world.RunSeconds(0.3f);
  EXPECT_EQ(mind->agentCurrentState, AgentState::Insane);
  EXPECT_FALSE(drive->drive);
}

TEST_F(CopVehicleAITest, WithoutANodeNearThePlayerTheCarStaysWhereItWasMade) {
  finder->pathLength = 5;
  PoliceVehicle(Vec3(50, 0, 50));
  world.RunSeconds(1);
  EXPECT_EQ(Position(), Vec3(50, 0, 50));
  EXPECT_TRUE(cop->nodes.empty());
  EXPECT_EQ(ai->currentNode.get(), nullptr);
  EXPECT_FALSE(ai->forceBrake);
}

}  // namespace
}  // namespace cape::test
