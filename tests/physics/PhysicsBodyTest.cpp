// Rigid bodies: free fall against the ballistic arc, force modes, explosions, constraints,
// kinematic moves, teleports.
#include "tests/physics/PhysicsFixture.h"

namespace cape::test {
namespace {

class PhysicsBodyTest : public PhysicsFixture {};

TEST_F(PhysicsBodyTest, AFallingSphereFollowsTheBallisticArcUntilItLands) {
  StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
  const float y0 = 10, g = 9.81f, dt = 0.02f;
  Rigidbody* ball = Ball("Ball", {0, y0, 0});
  ball->setVelocity({2, 0, 0});
  for (int step = 1; step <= 60; ++step) {
    world.Step();
    const float t = step * dt;
    // Stepping with the velocity at the end of each step (semi-implicit Euler) runs ahead of the
    // exact arc by g·dt·t/2.
    const float tolerance = 0.5f * g * dt * t + 1e-3f;
    ASSERT_NEAR(ball->position().y, y0 - 0.5f * g * t * t, tolerance) << "t = " << t;
    ASSERT_NEAR(ball->position().x, 2 * t, 1e-3) << "t = " << t;
    ASSERT_NEAR(ball->velocity().y, -g * t, 1e-3) << "t = " << t;
  }
  world.RunSeconds(3);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.05);  // then it rests on the ground
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  float afterCall;  // velocity along x right after AddForce(1, 0, 0) * 10
  float afterStep;  // and after one step of 0.02 s
};

class PhysicsForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PhysicsForceModeTest, ChangesTheVelocityAsTheModeSays) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = Ball("Ball", {0, 0, 0}, 0.5f, false);
  rb->mass = c.mass;
  rb->AddForce({10, 0, 0}, c.mode);
  EXPECT_NEAR(rb->velocity().x, c.afterCall, 1e-5);
  world.Step();
  EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 2, 0, 10 / 2.0f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 2, 0, 10 * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 2, 5, 5},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 2, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodyTest, AnExplosionThrowsBodiesInsideItsRadiusAndNotOutside) {
  // Unit boxes (gravity off) at centre distances 2, 4 and 8 along +X; radius 6. The distance is
  // measured to the nearest face: 1.5, 3.5 and 7.5.
  Rigidbody* near = BoxBody("Near", {2, 0, 0}, {1, 1, 1}, false);
  Rigidbody* mid = BoxBody("Mid", {4, 0, 0}, {1, 1, 1}, false);
  Rigidbody* far = BoxBody("Far", {8, 0, 0}, {1, 1, 1}, false);
  mid->mass = 4;
  for (Rigidbody* rb : {near, mid, far}) rb->AddExplosionForce(12, {0, 0, 0}, 6, 0, ForceMode::Impulse);
  EXPECT_NEAR(near->velocity().x, 12 * (1 - 1.5f / 6), 1e-4);
  EXPECT_NEAR(mid->velocity().x, 12 * (1 - 3.5f / 6) / 4, 1e-4);
  EXPECT_EQ(far->velocity(), Vec3(0.0f));
  EXPECT_NEAR(near->velocity().y, 0, 1e-5);
  world.Step(10);
  EXPECT_GT(near->position().x, 2.5f);
  EXPECT_EQ(far->position(), Vec3(8, 0, 0));

  // The upwards modifier lowers the apparent centre: a body level with the blast flies up and out.
  Rigidbody* car = BoxBody("Car", {0, 0, 20}, {1, 1, 1}, false);
  car->AddExplosionForce(20, {0, 0, 18}, 7, 3, ForceMode::VelocityChange);
  const Vec3 v = car->velocity();
  const float expected = 20 * (1 - 1.5f / 7);
  EXPECT_NEAR(Magnitude(v), expected, 1e-3);
  EXPECT_NEAR(v.y / v.z, 3 / 1.5f, 1e-3);  // from (0, -3, 18) to the nearest point (0, 0, 19.5)
}

struct TipCase {
  const char* name;
  int constraints;
  bool tips;
};

class PhysicsConstraintTest : public PhysicsFixture, public ::testing::WithParamInterface<TipCase> {};

TEST_P(PhysicsConstraintTest, APushAtTheTopTipsATallBoxUnlessRotationXAndZAreFrozen) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  Rigidbody* box = BoxBody("Tower", {0, 1, 0}, {0.5f, 2, 0.5f});
  box->constraints = GetParam().constraints;
  world.Step(10);  // settle
  for (int i = 0; i < 25; ++i) {
    box->AddForceAtPosition({0, 0, 60}, box->position() + Vec3(0, 0.9f, 0));
    world.Step();
  }
  world.Step(25);
  const Vec3 up = box->transform().up();
  const float tilt = AngleBetween(up, Vec3(0, 1, 0));
  if (GetParam().tips) {
    EXPECT_GT(tilt, 30.0f);
  } else {
    EXPECT_LT(tilt, 0.01f);
    EXPECT_GT(box->position().z, 0.3f);  // pushed along instead
    EXPECT_NEAR(box->angularVelocity().x, 0, 1e-5);
    EXPECT_NEAR(box->angularVelocity().z, 0, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsConstraintTest,
                         ::testing::Values(TipCase{"Free", RigidbodyConstraints::None, true},
                                           TipCase{"FreezeXZ", 80, false},
                                           TipCase{"FreezeAllRotation", 112, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodyTest, FrozenPositionAxesDoNotMove) {
  Rigidbody* rb = Ball("Ball", {0, 5, 0});
  rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionX;
  rb->setVelocity({3, 3, 3});
  world.Step(10);
  EXPECT_EQ(rb->position().y, 5);
  EXPECT_EQ(rb->position().x, 0);
  EXPECT_NEAR(rb->position().z, 0.6f, 1e-3);
}

TEST_F(PhysicsBodyTest, AKinematicMovePushesADynamicBodyAndATeleportDoesNot) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  Rigidbody* pusher = BoxBody("Pusher", {-1.5f, 0.5f, 0}, {1, 1, 1});
  pusher->isKinematic = true;
  Rigidbody* crate = BoxBody("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate->gameObject().GetComponent<BoxCollider>()->friction = 0;
  world.Step(5);
  for (int i = 1; i <= 20; ++i) {
    pusher->MovePosition({-1.5f + 0.05f * i, 0.5f, 0});
    world.Step();
  }
  EXPECT_NEAR(pusher->position().x, -0.5f, 1e-5);  // the transform shows the target after the step
  EXPECT_GT(crate->position().x, 0.4f);
  EXPECT_GT(crate->velocity().x, 1.0f);

  // A dynamic body set by code keeps its velocity and goes on from where it was put.
  Rigidbody* ball = Ball("Ball", {0, 20, 10}, 0.5f, false);
  ball->setVelocity({0, 0, 1});
  world.Step();
  ball->setPosition({5, 20, 10});
  world.Step();
  EXPECT_NEAR(ball->position().x, 5, 1e-5);
  EXPECT_NEAR(ball->position().z, 10.02f, 1e-4);  // put back to z = 10, then one step at 1 m/s
  ball->MovePosition({7, 20, 10});
  EXPECT_NEAR(ball->position().x, 5, 1e-5);  // a move waits for the step
  world.Step();
  EXPECT_NEAR(ball->position().x, 7, 1e-5);
}

TEST_F(PhysicsBodyTest, SettingsChangedAtRunTimeTakeEffect) {
  Rigidbody* rb = Ball("Ball", {0, 10, 0});
  rb->useGravity = false;
  world.Step(10);
  EXPECT_EQ(rb->position().y, 10);
  rb->useGravity = true;
  world.Step(10);
  EXPECT_LT(rb->position().y, 10);
  rb->isKinematic = true;
  const float y = rb->position().y;
  world.Step(10);
  EXPECT_EQ(rb->position().y, y);
  rb->AddForce({0, 100, 0}, ForceMode::VelocityChange);  // ignored while kinematic
  rb->isKinematic = false;
  rb->setVelocity({0, 0, 0});
  rb->drag = 1;
  rb->useGravity = false;
  rb->setVelocity({0, 0, 10});
  world.Step();
  EXPECT_NEAR(rb->velocity().z, 10 / 1.02f, 1e-4);
}

TEST_F(PhysicsBodyTest, ACompoundBodyHasItsMassCentreBetweenItsParts) {
  GameObject* o = world.Spawn("Dumbbell");
  auto* rb = o->AddComponent<Rigidbody>();
  rb->useGravity = false;
  GameObject* left = world.Spawn("Left", o);
  left->AddComponent<SphereCollider>()->radius = 0.5f;
  GameObject* right = world.Spawn("Right", o);
  right->transform().setLocalPosition({3, 0, 0});
  right->AddComponent<SphereCollider>()->radius = 0.5f;
  world.Step();
  EXPECT_NEAR(rb->centerOfMass().x, 1.5f, 1e-4);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1.5f, 1e-4);
  // A push through the mass centre moves it without turning it; off centre it spins.
  rb->AddForceAtPosition({0, 0, 1}, {1.5f, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(Magnitude(rb->angularVelocity()), 0, 1e-5);
  rb->AddForceAtPosition({0, 0, 1}, {3, 0, 0}, ForceMode::Impulse);
  EXPECT_LT(rb->angularVelocity().y, -0.01f);  // +Z pushed at +X turns it left about +Y
  rb->setCenterOfMass({0, 0, 0});
  world.Step();
  EXPECT_NEAR(rb->worldCenterOfMass().x, 0, 1e-4);
}

TEST_F(PhysicsBodyTest, BodiesSleepAndWake) {
  StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody* rb = BoxBody("Crate", {0, 0.5f, 0}, {1, 1, 1});
  world.RunSeconds(4);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(rb->IsSleeping());
  world.Step();
  EXPECT_GT(rb->position().y, 0.55f);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_EQ(rb->velocity(), Vec3(0.0f));
}

// A body drifting at 0.1 m/s (and spinning at 0.1 rad/s) stays awake under the default
// thresholds and falls asleep after two seconds under thresholds of 0.2, set before or after it
// joined the world.
TEST_F(PhysicsBodyTest, SleepThresholdsDecideWhatSlowCountsAs) {
  Rigidbody* early = BoxBody("Early", {0, 0, 0}, {1, 1, 1}, false);
  early->setVelocity({0.1f, 0, 0});
  world.Step();
  world.RunSeconds(3);
  EXPECT_FALSE(early->IsSleeping());
  physics().setSleepThresholds(0.2f, 0.2f);
  Rigidbody* late = BoxBody("Late", {0, 0, 10}, {1, 1, 1}, false);
  late->setAngularVelocity({0, 0.1f, 0});
  world.RunSeconds(1.5f);
  EXPECT_FALSE(late->IsSleeping());
  world.RunSeconds(1.5f);
  EXPECT_TRUE(early->IsSleeping());
  EXPECT_TRUE(late->IsSleeping());
}

}  // namespace
}  // namespace cape::test

namespace cape::test {
namespace {

// Moves made by code while kinematic are not the body's own velocity: back in the simulation
// it starts at rest, or with the velocity code gave it meanwhile.
TEST_F(PhysicsBodyTest, LeavingKinematicDoesNotCarryTheMovesAsVelocity) {
  for (bool setWhileKinematic : {false, true}) {
    Rigidbody* ball = Ball(setWhileKinematic ? "Set" : "Rest", {0, 50, 0}, 0.5f, false);
    ball->setVelocity({0, -3, 0});
    world.Step(5);
    ball->isKinematic = true;
    world.Step();
    for (int i = 0; i < 10; ++i) {
      ball->transform().setPosition(ball->transform().position() + Vec3(0.5f, 0, 0));
      world.Step();
    }
    if (setWhileKinematic) ball->setVelocity({0, 2, 0});
    ball->isKinematic = false;
    world.Step();
    const Vec3 v = ball->velocity();
    EXPECT_NEAR(v.x, 0, 1e-4);
    EXPECT_NEAR(v.y, setWhileKinematic ? 2 : 0, 1e-4);
  }
}

}  // namespace
}  // namespace cape::test
