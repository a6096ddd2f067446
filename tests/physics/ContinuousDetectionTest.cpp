// Continuous collision detection: a small body fast enough to cross a thin wall within one
// physics step passes through it when detected discretely and stops at it when detected
// continuously, reporting the contact on the wall's near face.
#include "tests/physics/PhysicsFixture.h"

namespace cape::test {
namespace {

class ContinuousDetection : public PhysicsFixture {
protected:
  // A 5 cm wall across +Z whose near face lies at z = 2, and a 2 cm ball at the origin flying
  // at it at `speed` metres per second (several wall thicknesses per step).
  // `x` sets each rig apart from the others of the same world.
  Rigidbody* FireAtWall(int mode, float speed, float x = 0) {
    StaticBox("Wall", Vec3(x, 0, 2.025f), Vec3(4, 4, 0.05f));
    Rigidbody* ball = Ball("Ball", Vec3(x, 0, 0), 0.02f, false);
    ball->collisionDetectionMode = mode;
    probe = ball->gameObject().AddComponent<ContactProbe>();
    world.Step();  // the body joins the world
    ball->setVelocity(Vec3(0, 0, speed));
    return ball;
  }
  ContactProbe* probe = nullptr;
};

TEST_F(ContinuousDetection, DiscreteBallTunnelsThroughAThinWall) {
  Rigidbody* ball = FireAtWall(0, 300);  // 6 m per step
  world.Step(3);
  EXPECT_GT(ball->position().z, 2.05f);
  EXPECT_EQ(probe->Count("CEnter Wall"), 0);
}

TEST_F(ContinuousDetection, ContinuousBallStopsAtTheWallAndReportsTheContact) {
  float x = 0;
  for (float speed : {100.0f, 300.0f, 1000.0f}) {
    SCOPED_TRACE(speed);
    Rigidbody* ball = FireAtWall(1, speed, x += 10);
    for (int i = 0; i < 5 && probe->enters.empty(); ++i) world.Step();
    ASSERT_FALSE(probe->enters.empty());
    EXPECT_EQ(probe->enters.front().gameObject()->name, "Wall");
    EXPECT_LT(ball->position().z, 2.0f + 1e-3f);
    // The contact lies on the near face, its normal pointing back at the ball.
    const ContactPoint& c = probe->enters.front().GetContact(0);
    EXPECT_NEAR(c.point.z, 2.0f, 0.03f);
    EXPECT_LT(c.normal.z, -0.9f);
  }
}

TEST_F(ContinuousDetection, SlowBallsMoveAsBefore) {
  // Below its own radius per step the sweep never engages: both modes fall alike.
  Rigidbody* a = Ball("A", Vec3(0, 10, 0), 0.5f);
  Rigidbody* b = Ball("B", Vec3(5, 10, 0), 0.5f);
  b->collisionDetectionMode = 1;
  world.Step(20);
  EXPECT_NEAR(a->position().y, b->position().y, 1e-5f);
  EXPECT_LT(a->position().y, 10.0f);
}

}  // namespace
}  // namespace cape::test
