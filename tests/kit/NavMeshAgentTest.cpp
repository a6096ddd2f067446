// Navigation agents: the walk to a destination against its speed and braking, the way round
// obstacles, and stopping.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/kit/nav/NavMeshAgent.h"
#include "platform/kit/nav/NavMeshObstacle.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

struct NavRig {
  SceneTestContext world{0.02f};
  NavMeshAgent* agent = world.SpawnWith<NavMeshAgent>("Walker");
  NavMeshObstacle* Obstacle(Vec3 at, float radius) {
    auto* o = world.SpawnWith<NavMeshObstacle>("Post");
    o->transform().setPosition(at);
    o->radius = radius;
    return o;
  }
  Vec3 At() const { return agent->transform().position(); }
};

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(NavMeshAgent, WalksStraightToItsDestinationAndStopsThere) {
  NavRig rig;
  rig.agent->transform().setPosition(Vec3(0, 1, 0));
  ASSERT_TRUE(rig.agent->SetDestination(Vec3(0, 5, 12)));
  // Speeding up to 3.5 m/s at 8 m/s² takes 0.44 s; the walk to 12 m lasts about 12/3.5 + 0.44 s.
  rig.world.RunSeconds(2.0f);
  EXPECT_NEAR(rig.At().x, 0, 1e-4);
  EXPECT_NEAR(rig.At().y, 1, 1e-6);  // its height stays
  EXPECT_NEAR(rig.At().z, 3.5f * (2.0f - 0.22f), 0.15f);
  EXPECT_NEAR(rig.agent->transform().eulerAngles().y, 0, 1e-3);
  rig.world.RunSeconds(2.5f);
  EXPECT_FALSE(rig.agent->hasPath());
  EXPECT_NEAR(rig.At().z, 12, 0.06f);
  EXPECT_EQ(rig.agent->velocity(), Vec3(0.0f));
}

TEST(NavMeshAgent, TurnsAtItsAngularSpeedAndStopsShortByItsStoppingDistance) {
  NavRig rig;
  rig.agent->stoppingDistance = 2;
  rig.agent->angularSpeed = 90;
  rig.agent->SetDestination(Vec3(10, 0, 0));  // to its right
  rig.world.Step(25);                          // half a second: 45 degrees of turn
  EXPECT_NEAR(rig.agent->transform().eulerAngles().y, 45, 0.5f);
  rig.world.RunSeconds(5);
  EXPECT_FALSE(rig.agent->hasPath());
  EXPECT_NEAR(rig.At().x, 8, 0.1f);
}

TEST(NavMeshAgent, GoesRoundAnObstacleInItsWayWithoutEnteringIt) {
  struct Case {
    const char* what;
    Vec3 post;
  } cases[] = {{"dead ahead", Vec3(0, 0, 6)}, {"a little left", Vec3(-0.4f, 0, 6)}, {"a little right", Vec3(0.4f, 0, 6)}};
  for (const Case& c : cases) {
    NavRig rig;
    NavMeshObstacle* post = rig.Obstacle(c.post, 1.0f);
    rig.agent->SetDestination(Vec3(0, 0, 12));
    float closest = 1e9f, widest = 0;
    for (int i = 0; i < 400 && rig.agent->hasPath(); ++i) {
      rig.world.Step();
      closest = std::min(closest, FlatDistance(rig.At(), post->transform().position()));
      widest = std::max(widest, std::abs(rig.At().x));
    }
    EXPECT_FALSE(rig.agent->hasPath()) << c.what;
    EXPECT_NEAR(rig.At().z, 12, 0.06f) << c.what;
    EXPECT_GE(closest, 1.5f - 1e-3f) << c.what;  // the post's radius plus its own
    EXPECT_LT(widest, 4.0f) << c.what;           // a detour, not a wander
  }
}

TEST(NavMeshAgent, IgnoresObstaclesSwitchedOffAndItsOwn) {
  NavRig rig;
  NavMeshObstacle* post = rig.Obstacle(Vec3(0, 0, 6), 1.0f);
  post->set_enabled(false);
  rig.world.Add<NavMeshObstacle>(&rig.agent->gameObject());  // a walker is an obstacle to others
  rig.agent->SetDestination(Vec3(0, 0, 12));
  rig.world.RunSeconds(5);
  EXPECT_NEAR(rig.At().x, 0, 1e-4);
  EXPECT_NEAR(rig.At().z, 12, 0.06f);
}

TEST(NavMeshAgent, StoppedOrResetItBrakesAndKeepsStill) {
  NavRig rig;
  rig.agent->SetDestination(Vec3(0, 0, 20));
  rig.world.RunSeconds(1);
  rig.agent->isStopped = true;
  rig.world.RunSeconds(1);  // 3.5 m/s is gone in 0.44 s at 8 m/s²
  const Vec3 held = rig.At();
  rig.world.RunSeconds(1);
  EXPECT_EQ(rig.At(), held);
  EXPECT_TRUE(rig.agent->hasPath());
  rig.agent->isStopped = false;
  rig.agent->ResetPath();
  rig.world.RunSeconds(1);
  EXPECT_EQ(rig.At(), held);

  NavRig idle;  // an inactive agent takes no destination
  idle.agent->gameObject().SetActive(false);
  EXPECT_FALSE(idle.agent->SetDestination(Vec3(0, 0, 5)));
}

}  // namespace
}  // namespace cape::test
