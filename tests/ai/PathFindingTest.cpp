// Road-node path finding: the nearest visible node, the walk along the lane links, the turns at
// junctions, and a search that ends in a place without any node.
#include <vector>

#include <gtest/gtest.h>

#include "ai/PathFinding.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

constexpr int kNodeLayer = 9;  // "Node" in the project

class PathFindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    finder = world.SpawnWith<PathFinding>("PathFinding");
    finder->nodeDetectionRadius = 4;
    finder->pathLength = 4;
    finder->nodeLayer = LayerMask{1 << kNodeLayer};
    target = world.Spawn("Target");
  }

  // A node collider (a trigger on the node layer) at `p`, with a WayPoint unless `junction`.
  GameObject* Node(const std::string& name, Vec3 p, bool junction = false) {
    GameObject* n = world.Spawn(name);
    n->layer = kNodeLayer;
    n->transform().setPosition(p);
    auto* s = n->AddComponent<SphereCollider>();
    s->radius = 0.5f;
    s->isTrigger = true;
    if (junction) n->AddComponent<Junction>();
    else n->AddComponent<WayPoint>();
    return n;
  }
  static void Link(GameObject* from, GameObject* to) {
    if (auto* w = from->GetComponent<WayPoint>()) w->nextNode = &to->transform();
    if (auto* w = to->GetComponent<WayPoint>()) w->previousNode = &from->transform();
  }
  // Ten linked nodes along +Z every 10 m from z = 0, at x = 0.
  std::vector<GameObject*> Road(int count = 10) {
    std::vector<GameObject*> nodes;
    for (int i = 0; i < count; ++i) nodes.push_back(Node("N" + std::to_string(i), Vec3(0, 0.5f, 10.0f * i)));
    for (int i = 0; i + 1 < count; ++i) Link(nodes[i], nodes[i + 1]);
    return nodes;
  }
  // The target beside the road at `z`, facing it.
  void StandAt(float z) {
    target->transform().setPosition(Vec3(3, 0, z));
    target->transform().setRotation(Euler(0, 270, 0));
  }
  static std::vector<Transform*> Of(const std::vector<GameObject*>& nodes, std::vector<int> idx) {
    std::vector<Transform*> out;
    for (int i : idx) out.push_back(&nodes[i]->transform());
    return out;
  }

  SceneTestContext world;
  PathFinding* finder = nullptr;
  GameObject* target = nullptr;
};

TEST_F(PathFindingTest, AnAreaWithoutNodesEndsTheSearchWithNothing) {
  StandAt(0);
  EXPECT_EQ(finder->FindNode(&target->transform()), nullptr);
  EXPECT_TRUE(finder->GetPathNodes(&target->transform(), true).empty());
  // A radius that cannot grow by doubling must end as well.
  finder->nodeDetectionRadius = 0;
  EXPECT_EQ(finder->FindNode(&target->transform()), nullptr);
}

TEST_F(PathFindingTest, NodesFarOutAreFoundByTheGrowingRadius) {
  auto nodes = Road(3);
  target->transform().setPosition(Vec3(0, 0, -150));  // 150 m before the first node
  EXPECT_EQ(finder->FindNode(&target->transform()), &nodes[0]->transform());
}

TEST_F(PathFindingTest, WalksTheLaneLinksInTheChosenDirection) {
  struct Case {
    const char* what;
    float standZ;
    int pathLength;
    bool otherSide;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"next links: the start node and the three after it", 40, 4, true, {4, 5, 6, 7}},
      {"previous links: the start node and the three before it", 40, 4, false, {4, 3, 2, 1}},
      {"no steps: an empty path", 40, 0, true, {}},
      {"the road ends before the steps do", 80, 4, true, {8, 9}},
  };
  auto nodes = Road();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandAt(c.standZ);
    finder->pathLength = c.pathLength;
    EXPECT_EQ(finder->GetPathNodes(&target->transform(), c.otherSide), Of(nodes, c.expected));
  }
}

TEST_F(PathFindingTest, ANodeHiddenBehindAWallIsPassedOver) {
  GameObject* hidden = Node("Hidden", Vec3(0, 0.5f, 0));
  GameObject* visible = Node("Visible", Vec3(0, 0.5f, 2.5f));
  // Between the sight point (1 m from the road, 1.5 m up) and the hidden node only.
  GameObject* wall = world.Spawn("Wall");
  wall->transform().setPosition(Vec3(0.7f, 1, 0));
  wall->AddComponent<BoxCollider>()->size = Vec3(0.1f, 3, 1.2f);
  StandAt(0);
  EXPECT_EQ(finder->FindNode(&target->transform()), &visible->transform()) << "the nearer node is behind the wall";

  // Every node of the first sphere hidden: nothing, though another node lies further out.
  wall->GetComponent<BoxCollider>()->size = Vec3(0.1f, 3, 12);
  Node("FarOut", Vec3(0, 0.5f, -40));  // in sight, past the wall's end
  EXPECT_EQ(finder->FindNode(&target->transform()), nullptr);
  (void)hidden;
}

TEST_F(PathFindingTest, AJunctionNeverSendsTheWalkBackWhenThereIsAnotherWay) {
  // A -> J, with exits A (where the walk comes from) and B; B leads on to C.
  GameObject* a = Node("A", Vec3(0, 0.5f, 0));
  GameObject* j = Node("J", Vec3(0, 0.5f, 10), true);
  GameObject* b = Node("B", Vec3(10, 0.5f, 10));
  GameObject* c = Node("C", Vec3(20, 0.5f, 10));
  a->GetComponent<WayPoint>()->nextNode = &j->transform();
  b->GetComponent<WayPoint>()->previousNode = &j->transform();
  Link(b, c);
  auto* junction = j->GetComponent<Junction>();
  junction->numberOfExits = 2;
  junction->exit1 = &a->transform();
  junction->exit2 = &b->transform();
  StandAt(0);
  finder->pathLength = 4;  // A; J and its exit B; B again (already in); C
  for (int seed = 0; seed < 12; ++seed) {
    Random::Current().Seed(seed);
    EXPECT_EQ(finder->GetPathNodes(&target->transform(), true), Of({a, j, b, c}, {0, 1, 2, 3})) << "seed " << seed;
  }

  // With A as its only exit the walk returns along A.
  junction->numberOfExits = 1;
  junction->exit2.reset();
  finder->pathLength = 2;
  EXPECT_EQ(finder->GetPathNodes(&target->transform(), true), Of({a, j}, {0, 1, 0}));
}

// Out of a junction the walk carries on along the exit's lane away from the junction, whichever
// way that lane's links run and from either side of the road; an exit in the middle of a lane
// (neither neighbour a junction) is left along its next link from the other side of the road
// and along its previous link from this side.
TEST_F(PathFindingTest, OutOfAJunctionTheWalkFollowsTheExitLaneAwayFromIt) {
  enum Lane { kAway, kBack, kMiddle };
  for (Lane lane : {kAway, kBack, kMiddle})
    for (bool otherSide : {true, false}) {
      const bool laneAway = lane == kAway;
      SCOPED_TRACE(testing::Message() << (lane == kAway ? "lane links away" : lane == kBack ? "lane links back" : "exit mid-lane")
                                      << ", other side " << otherSide);
      SceneTestContext local;
      local.UseAssets(CAPE_SOURCE_DIR "/assets");
      auto* f = local.SpawnWith<PathFinding>("PathFinding");
      f->nodeDetectionRadius = 4;
      f->nodeLayer = LayerMask{1 << kNodeLayer};
      auto node = [&](const std::string& name, Vec3 p, bool junction) {
        GameObject* n = local.Spawn(name);
        n->layer = kNodeLayer;
        n->transform().setPosition(p);
        auto* sphere = n->AddComponent<SphereCollider>();
        sphere->radius = 0.5f;
        sphere->isTrigger = true;
        if (junction) n->AddComponent<Junction>();
        else n->AddComponent<WayPoint>();
        return n;
      };
      GameObject* a = node("A", Vec3(0, 0.5f, 0), false);
      GameObject* j = node("J", Vec3(0, 0.5f, 10), true);
      GameObject* b = node("B", Vec3(10, 0.5f, 10), false);
      GameObject* c = node("C", Vec3(20, 0.5f, 10), false);
      GameObject* d = node("D", Vec3(30, 0.5f, 10), false);
      auto* wa = a->GetComponent<WayPoint>();
      wa->nextNode = wa->previousNode = &j->transform();  // either way from A reaches J
      auto* wb = b->GetComponent<WayPoint>();
      auto* wc = c->GetComponent<WayPoint>();
      GameObject* x = node("X", Vec3(10, 0.5f, 0), false);  // before B on a lane through it
      if (lane == kMiddle) {
        wb->previousNode = &x->transform();
        wb->nextNode = &c->transform();
        wc->previousNode = &b->transform();
        wc->nextNode = &d->transform();
        x->GetComponent<WayPoint>()->nextNode = &b->transform();
      } else if (laneAway) {
        wb->previousNode = &j->transform();
        wb->nextNode = &c->transform();
        wc->previousNode = &b->transform();
        wc->nextNode = &d->transform();
      } else {
        wb->nextNode = &j->transform();
        wb->previousNode = &c->transform();
        wc->nextNode = &b->transform();
        wc->previousNode = &d->transform();
      }
      auto* junction = j->GetComponent<Junction>();
      junction->numberOfExits = 2;
      junction->exit1 = &a->transform();
      junction->exit2 = &b->transform();
      GameObject* who = local.Spawn("Target");
      who->transform().setPosition(Vec3(3, 0, 0));
      who->transform().setRotation(Euler(0, 270, 0));
      f->pathLength = 5;  // A; J and its exit B; B again (already in); C; D
      Random::Current().Seed(1);
      std::vector<Transform*> expected = {&a->transform(), &j->transform(), &b->transform(), &c->transform(), &d->transform()};
      if (lane == kMiddle && !otherSide) expected = {&a->transform(), &j->transform(), &b->transform(), &x->transform()};
      EXPECT_EQ(f->GetPathNodes(&who->transform(), otherSide), expected);
    }
}

TEST_F(PathFindingTest, AJunctionWhoseEveryExitLeadsBackEndsTheWalk) {
  GameObject* a = Node("A", Vec3(0, 0.5f, 0));
  GameObject* j = Node("J", Vec3(0, 0.5f, 10), true);
  a->GetComponent<WayPoint>()->nextNode = &j->transform();
  auto* junction = j->GetComponent<Junction>();
  junction->numberOfExits = 3;
  junction->exit1 = &a->transform();
  StandAt(0);
  EXPECT_EQ(finder->GetPathNodes(&target->transform(), true), Of({a, j}, {0, 1}));
}

}  // namespace
}  // namespace cape::test
