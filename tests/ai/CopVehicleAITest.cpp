// The police car's controller: the start at the far end of a road path from the player, the
// brake near him, and the timed exit of its officer.
#include <gtest/gtest.h>

#include "ai/AIBehaviour.h"
#include "ai/CopVehicleAI.h"
#include "ai/PathFinding.h"
#include "platform/core/Random.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Template.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/Junction.h"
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


// In the game's city (its own template, its path finder's numbers), wherever the hero stands and
// whichever path is drawn, the way a police car is given leads from its start to beside the path's
// first node along the lanes in their own direction: each step is a lane's next node or one of a
// junction's exits, never a lane driven backwards against its traffic, and never a turn back on
// the spot at a crossing.
TEST(CopVehicleAICity, TheWayBackKeepsToTheLanesInTheirOwnDirection) {
  SceneTestContext world{0.05f};
  world.UseAssets(CAPE_SOURCE_DIR "/assets");
  ReadContext ctx;
  ASSERT_TRUE(Instantiate(AssetDatabase::Current().LoadTemplate("templates/City.json", ctx)));
  auto* finder = world.SpawnWith<PathFinding>("PathFinding");
  finder->nodeDetectionRadius = 20;
  finder->pathLength = 12;
  finder->nodeLayer = LayerMask{1 << kNodeLayer};
  GameObject* player = world.Spawn("Player");
  player->tag = "Player";
  world.Step();
  struct Stand {
    const char* name;
    Vec3 at;
    float yaw;
  } stands[] = {{"on the start crossing", {0, 0, 0}, 30}, {"mid-block on a sidewalk", {8.5f, 0.15f, 25}, 270},
                {"mid-block facing the buildings", {-8.5f, 0.15f, -30}, 270}, {"by the city's edge", {96, 0, 40}, 0}};
  int checked = 0;
  for (const Stand& stand : stands)
    for (int seed = 0; seed < 24; ++seed) {
      player->transform().setPosition(stand.at);
      player->transform().setRotation(Euler(0, stand.yaw, 0));
      Random::Current().Seed(static_cast<std::uint64_t>(seed));
      GameObject* car = world.Spawn("PoliceCar");
      auto* ai = car->AddComponent<AIVehicle>();
      auto* cop = car->AddComponent<CopVehicleAI>();
      world.Step();
      const std::string label = std::string(stand.name) + ", seed " + std::to_string(seed);
      ASSERT_NE(ai->currentNode.get(), nullptr) << label;
      std::vector<Transform*> way{ai->currentNode.get()};
      for (auto it = cop->nodes.rbegin(); it != cop->nodes.rend(); ++it) way.push_back(it->get());
      for (std::size_t i = 0; i + 1 < way.size(); ++i) {
        const GameObject& from = way[i]->gameObject();
        bool linked = false;
        if (const WayPoint* w = from.GetComponent<WayPoint>()) linked = w->nextNode.get() == way[i + 1];
        if (const Junction* j = from.GetComponent<Junction>())
          for (int k = 1; k <= j->numberOfExits; ++k) linked = linked || j->Exit(k) == way[i + 1];
        EXPECT_TRUE(linked) << label << ": from " << from.name << " to " << way[i + 1]->gameObject().name
                            << " against the lanes";
        // Never round on the spot at a crossing, from a lane into the one beside it running back.
        if (i + 2 < way.size() && from.GetComponent<WayPoint>() && way[i + 1]->gameObject().GetComponent<Junction>()) {
          const WayPoint* exit = way[i + 2]->gameObject().GetComponent<WayPoint>();
          if (!exit || !exit->nextNode) continue;
          Vec3 in = way[i + 1]->position() - way[i]->position(), out = exit->nextNode->position() - way[i + 2]->position();
          in.y = out.y = 0;
          EXPECT_GT(Dot(Normalized(in), Normalized(out)), -0.7071f) << label << ": a turn back over " << way[i + 1]->gameObject().name;
        }
      }
      const Json first = cop->type().FindField("firstNode")->write(*cop);
      ASSERT_TRUE(first.is_string()) << label;
      const Transform* firstNode = &world.engine.FindObject(first.get<std::string>())->transform();
      EXPECT_LE(Distance(way.back()->position(), firstNode->position()), CopVehicleAI::kBesideFirstNode) << label;
      world.engine.Destroy(car);
      world.Step();
      ++checked;
    }
  EXPECT_EQ(checked, 96);
}

}  // namespace
}  // namespace cape::test
