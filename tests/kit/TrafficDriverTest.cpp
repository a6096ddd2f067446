// The traffic driver: laps a loop of way-point nodes keeping to its lane, stops and waits for
// what blocks the lane (or while told to), and picks junction exits at random but never the way
// it came.
#include <cmath>
#include <set>

#include "platform/core/Random.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/SphereCollider.h"
#include "tests/kit/CarFixture.h"
#include "tests/support/WayPointLane.h"

namespace cape::test {
namespace {

class TrafficDriverTest : public CarFixture {
protected:
  // Way-point nodes (triggers on the "Node" layer) through `points`, each linked to the next;
  // `loop` links the last back to the first.
  std::vector<GameObject*> Lane(const std::vector<Vec3>& points, bool loop) { return WayPointLane(world, points, 9, loop); }
  // Points every `step` metres along the corners of a closed polygon.
  static std::vector<Vec3> Along(const std::vector<Vec3>& corners, float step) {
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
      const int n = static_cast<int>(Distance(a, b) / step);
      for (int k = 0; k < n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
    }
    return out;
  }
  // Distance on the ground from p to the closed polygon.
  static float OffLoop(Vec3 p, const std::vector<Vec3>& corners) {
    float best = 1e9f;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
      Vec3 ab = b - a, ap = p - a;
      ab.y = ap.y = 0;
      const float t = Clamp01(Dot(ap, ab) / Dot(ab, ab));
      Vec3 d = ap - ab * t;
      best = std::min(best, Magnitude(d));
    }
    return best;
  }
  void Drive(GameObject* firstNode) {
    ai->vehicleStatus = AIVehicle::DrivenByAI;
    ai->currentNode = &firstNode->transform();
  }
};

TEST_F(TrafficDriverTest, LapsItsLoopWithoutLeavingTheLane) {
  const std::vector<Vec3> corners{{0, 0, 0}, {0, 0, 90}, {70, 0, 90}, {70, 0, 0}};
  auto nodes = Lane(Along(corners, 10), true);
  SpawnCar(AIVehicle::DrivenByAI, Vec3(0, 0.7f, -6));
  Drive(nodes[1]);
  float worst = 0, lowestUp = 1;
  std::set<Transform*> visited;
  int changes = 0;
  Transform* last = ai->currentNode.get();
  for (int i = 0; i < static_cast<int>(90 / world.dt); ++i) {
    world.Step();
    if (i > 50) worst = std::max(worst, OffLoop(car->transform().position(), corners));
    lowestUp = std::min(lowestUp, car->transform().up().y);
    if (ai->currentNode.get() != last) {
      last = ai->currentNode.get();
      visited.insert(last);
      ++changes;
    }
  }
  // Within a lane's width (3.5 m) of the lane's centre line: it cuts a square corner by the chord
  // between the node it gives up on (4 m short) and the next one.
  EXPECT_LT(worst, 3.5f) << "left its lane";
  EXPECT_GT(lowestUp, 0.9f);
  EXPECT_EQ(visited.size(), nodes.size());  // every node of the loop, in turn
  EXPECT_GT(changes, static_cast<int>(nodes.size()) * 2);  // more than two laps in 90 s
}

TEST_F(TrafficDriverTest, StopsBeforeWhatBlocksTheLaneAndGoesOnOnceItHasGone) {
  std::vector<Vec3> points;
  for (int z = 0; z <= 300; z += 10) points.push_back(Vec3(0, 0, static_cast<float>(z)));
  auto nodes = Lane(points, false);
  GameObject* block = world.Spawn("StalledCar");
  block->layer = 13;
  block->transform().setPosition(Vec3(0, 0.8f, 60));
  block->AddComponent<BoxCollider>()->size = Vec3(1.8f, 1.5f, 4);
  SpawnCar();
  Drive(nodes[0]);
  world.RunSeconds(15);
  const float bumper = car->transform().position().z + ai->frontOffset;
  EXPECT_TRUE(ai->blocked());
  EXPECT_LT(bumper, 58.0f);  // short of the stalled car's tail
  EXPECT_GT(bumper, 40.0f);  // but it did drive up to it
  EXPECT_NEAR(car->vehicleSpeed, 0, 1);
  block->SetActive(false);
  world.RunSeconds(8);
  EXPECT_FALSE(ai->blocked());
  EXPECT_GT(car->transform().position().z, 75);
}

TEST_F(TrafficDriverTest, ForceBrakeHoldsItStill) {
  auto nodes = Lane({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}, false);
  SpawnCar();
  Drive(nodes[0]);
  world.RunSeconds(4);
  ASSERT_GT(car->vehicleSpeed, 15);
  ai->forceBrake = true;
  world.RunSeconds(4);
  EXPECT_NEAR(car->vehicleSpeed, 0, 1);
  const float z = car->transform().position().z;
  world.RunSeconds(2);
  EXPECT_NEAR(car->transform().position().z, z, 0.2f);
}

// Two cars drive up to one junction from crossing streets at the same moment: the right of way
// lets one over the crossing at a time, neither runs into the other, and both get through.
TEST_F(TrafficDriverTest, CrossingCarsTakeTurnsOverAJunction) {
  GameObject* j = world.Spawn("Junction");
  j->layer = 9;
  auto* junction = j->AddComponent<Junction>();
  // Lane A runs north into the junction at the origin and on north; lane B runs east likewise.
  auto inA = Lane({{3.5f, 0, -60}, {3.5f, 0, -40}, {3.5f, 0, -11}}, false);
  auto inB = Lane({{-60, 0, -3.5f}, {-40, 0, -3.5f}, {-11, 0, -3.5f}}, false);
  auto outA = Lane({{3.5f, 0, 11}, {3.5f, 0, 40}, {3.5f, 0, 200}}, false);
  auto outB = Lane({{11, 0, -3.5f}, {40, 0, -3.5f}, {200, 0, -3.5f}}, false);
  inA.back()->GetComponent<WayPoint>()->nextNode = &j->transform();
  inB.back()->GetComponent<WayPoint>()->nextNode = &j->transform();
  // Each arrival has one way on: straight over.
  junction->numberOfExits = 2;
  junction->exit1 = &outA.front()->transform();
  junction->exit2 = &outB.front()->transform();
  outA.back()->GetComponent<WayPoint>()->nextNode = nullptr;
  CarController* a = SpawnCar(AIVehicle::DrivenByAI, Vec3(3.5f, 0.7f, -52), 0);
  AIVehicle* aiA = ai;
  aiA->currentNode = &inA[1]->transform();
  CarController* b = SpawnCar(AIVehicle::DrivenByAI, Vec3(-52, 0.7f, -3.5f), 90);
  AIVehicle* aiB = ai;
  aiB->currentNode = &inB[1]->transform();
  auto inCrossing = [](const CarController* c) {
    const Vec3 p = c->transform().position();
    return std::abs(p.x) < 7 && std::abs(p.z) < 7;
  };
  bool both = false;
  for (int i = 0; i < static_cast<int>(25 / world.dt); ++i) {
    world.Step();
    both = both || (inCrossing(a) && inCrossing(b));
  }
  EXPECT_FALSE(both) << "two cars on the crossing at once";
  EXPECT_EQ(aiA->bumps() + aiB->bumps(), 0);
  EXPECT_GT(a->transform().position().z, 20) << "A got over";
  EXPECT_GT(b->transform().position().x, 20) << "B got over";
  EXPECT_LT(std::abs(a->transform().position().x - 3.5f), 1.5f);
  EXPECT_LT(std::abs(b->transform().position().z + 3.5f), 1.5f);
  EXPECT_EQ(junction->holder(), nullptr) << "the right of way is given back";
}

// A car that took the right of way stands on the crossing, its exit blocked by a stalled car: after
// giveWayAfter seconds it gives the right of way up and the car waiting on the crossing street goes
// over; while it never gives way (0) the other waits for good.
TEST_F(TrafficDriverTest, ACarStuckOnTheCrossingGivesTheRightOfWayUp) {
  constexpr std::uint64_t kSeed = 2;  // the junction's draws: A goes north (into the blocked lane), B east
  struct Case {
    float giveWayAfter;
    bool otherGetsOver;
  } cases[] = {{4, true}, {0, false}};
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.giveWayAfter);
    const Vec3 o(600.0f * static_cast<float>(i), 0, 0);  // each case at a crossing of its own
    auto at = [&](std::vector<Vec3> points) {
      for (Vec3& p : points) p += o;
      return Lane(points, false);
    };
    GameObject* j = world.Spawn("Junction");
    j->layer = 9;
    j->transform().setPosition(o);
    auto* junction = j->AddComponent<Junction>();
    auto inA = at({{3.5f, 0, -60}, {3.5f, 0, -40}, {3.5f, 0, -11}});
    auto inB = at({{-60, 0, -3.5f}, {-40, 0, -3.5f}, {-11, 0, -3.5f}});
    auto outA = at({{3.5f, 0, 11}, {3.5f, 0, 40}, {3.5f, 0, 200}});
    auto outB = at({{11, 0, -3.5f}, {40, 0, -3.5f}, {200, 0, -3.5f}});
    inA.back()->GetComponent<WayPoint>()->nextNode = &j->transform();
    inB.back()->GetComponent<WayPoint>()->nextNode = &j->transform();
    junction->numberOfExits = 2;
    junction->exit1 = &outA.front()->transform();
    junction->exit2 = &outB.front()->transform();
    GameObject* stalled = world.Spawn("StalledCar");
    stalled->layer = 13;
    stalled->transform().setPosition(o + Vec3(3.5f, 0.8f, 16));
    stalled->AddComponent<BoxCollider>()->size = Vec3(1.8f, 1.5f, 4);
    Random::Current().Seed(kSeed);
    SpawnCar(AIVehicle::DrivenByAI, o + Vec3(3.5f, 0.7f, -20), 0);
    AIVehicle* aiA = ai;
    aiA->currentNode = &inA[2]->transform();
    aiA->giveWayAfter = c.giveWayAfter;
    world.RunSeconds(12);
    ASSERT_EQ(aiA->currentNode.get(), &outA.front()->transform()) << "A's way is north";
    EXPECT_EQ(junction->holder(), c.giveWayAfter > 0 ? nullptr : &aiA->gameObject()) << "A stands on the crossing";
    CarController* b = SpawnCar(AIVehicle::DrivenByAI, o + Vec3(-40, 0.7f, -3.5f), 90);
    ai->currentNode = &inB[2]->transform();
    world.RunSeconds(15);
    EXPECT_LT(aiA->transform().position().z, 12) << "A still waits for its exit";
    EXPECT_EQ(b->transform().position().x - o.x > 20, c.otherGetsOver);
  }
}

TEST(JunctionTest, NeverTurnsBackOntoTheStreetItCameBy) {
  // Arriving northbound at a crossing of two two-way streets: the exits are north, east, west
  // and the southbound lane back; the last is never taken.
  SceneTestContext world;
  GameObject* j = world.Spawn("Junction");
  auto* junction = j->AddComponent<Junction>();
  auto node = [&](const std::string& name, Vec3 at, Vec3 heading) {
    GameObject* n = world.Spawn(name);
    n->transform().setPosition(at);
    GameObject* next = world.Spawn(name + "Next");
    next->transform().setPosition(at + heading * 10.0f);
    n->AddComponent<WayPoint>()->nextNode = &next->transform();
    return n;
  };
  GameObject* cameFrom = node("In", Vec3(3.5f, 0, -11), Vec3(0, 0, 1));
  cameFrom->GetComponent<WayPoint>()->nextNode = &j->transform();
  GameObject* north = node("North", Vec3(3.5f, 0, 11), Vec3(0, 0, 1));
  GameObject* east = node("East", Vec3(11, 0, -3.5f), Vec3(1, 0, 0));
  GameObject* west = node("West", Vec3(-11, 0, 3.5f), Vec3(-1, 0, 0));
  GameObject* back = node("Back", Vec3(-3.5f, 0, -11), Vec3(0, 0, -1));
  junction->numberOfExits = 4;
  junction->exit1 = &back->transform();
  junction->exit2 = &north->transform();
  junction->exit3 = &east->transform();
  junction->exit4 = &west->transform();
  std::set<Transform*> seen;
  for (int i = 0; i < 200; ++i) seen.insert(junction->ChooseExit(&cameFrom->transform()));
  EXPECT_EQ(seen, (std::set<Transform*>{&north->transform(), &east->transform(), &west->transform()}));
  // Not knowing the node it came from, the car's own heading tells the way back.
  seen.clear();
  for (int i = 0; i < 200; ++i) seen.insert(junction->ChooseExit(nullptr, Vec3(0, 0, 1)));
  EXPECT_EQ(seen.count(&back->transform()), 0u);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(JunctionTest, PicksEveryExitButTheOneItCameFrom) {
  SceneTestContext world;
  GameObject* j = world.Spawn("Junction");
  auto* junction = j->AddComponent<Junction>();
  GameObject* exits[4];
  for (int i = 0; i < 4; ++i) exits[i] = world.Spawn("Exit" + std::to_string(i));
  junction->numberOfExits = 4;
  junction->exit1 = &exits[0]->transform();
  junction->exit2 = &exits[1]->transform();
  junction->exit3 = &exits[2]->transform();
  junction->exit4 = &exits[3]->transform();
  std::set<Transform*> seen;
  for (int i = 0; i < 200; ++i) {
    Transform* e = junction->ChooseExit(&exits[2]->transform());
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e, &exits[2]->transform());
    seen.insert(e);
  }
  EXPECT_EQ(seen.size(), 3u);
  // A dead end (its only exit is the way in) turns back rather than stopping for good.
  junction->numberOfExits = 1;
  EXPECT_EQ(junction->ChooseExit(&exits[0]->transform()), &exits[0]->transform());
  // Exits beyond the count are not used.
  EXPECT_EQ(junction->Exit(2), nullptr);
}

}  // namespace
}  // namespace cape::test
