// Joints: a hinge pendulum keeps its pivot and turns only about its axis, hinge and cone-twist
// limits hold against steady torques in both senses, joints survive body rebuilds, lapse
// between kinematic bodies and with a destroyed partner, and bad limits fail the load.
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

class PhysicsJointTest : public PhysicsFixture {
protected:
  // A 1 m rod along -Y below `top`, dynamic, with its joint anchored at its top end.
  template <class J> J* Rod(const std::string& name, Vec3 top, Rigidbody* connected = nullptr) {
    Rigidbody* rb = BoxBody(name, top - Vec3(0, 0.5f, 0), {0.1f, 1, 0.1f});
    auto* j = rb->gameObject().AddComponent<J>();
    j->anchor = {0, 0.5f, 0};
    j->connectedBody.reset(connected);
    return j;
  }
  Rigidbody* Anchor(const std::string& name, Vec3 at) {
    Rigidbody* rb = BoxBody(name, at, {0.2f, 0.2f, 0.2f}, false);
    rb->isKinematic = true;
    return rb;
  }
};

TEST_F(PhysicsJointTest, AHingePendulumKeepsItsPivotAndTurnsOnlyAboutItsAxis) {
  // Hinged to the world about X at (0, 3, 0); started with a sideways swing along Z.
  auto* hinge = Rod<HingeJoint>("Rod", {0, 3, 0});
  hinge->useLimits = false;
  Rigidbody* rb = hinge->GetComponent<Rigidbody>();
  rb->setVelocity({0, 0, -3});
  rb->setAngularVelocity({6, 0, 0});  // turning about the pivot: 3 m/s at the centre
  float maxAngle = 0;
  for (int i = 0; i < 100; ++i) {
    world.Step();
    const Vec3 top = rb->transform().TransformPoint({0, 0.5f, 0});
    ASSERT_NEAR(Distance(top, Vec3(0, 3, 0)), 0, 0.02f) << "step " << i;
    // The rod's hinge axis stays the world's X, so it never leaves the YZ plane.
    ASSERT_NEAR(Dot(rb->transform().TransformDirection({1, 0, 0}), Vec3(1, 0, 0)), 1, 1e-3) << "step " << i;
    ASSERT_NEAR(rb->position().x, 0, 1e-3);
    maxAngle = std::max(maxAngle, std::fabs(hinge->angle()));
  }
  EXPECT_TRUE(hinge->active());
  // Energy: a thin rod turning about its end at ω (I = m·l²/3) rises until
  // ω²·l²/6 = g·l/2·(1 - cos θ), with l = 1 m and ω = 6 rad/s.
  const float expected = std::acos(1 - 36.0f * 1.0f / (3 * 9.81f)) * Rad2Deg;
  EXPECT_NEAR(maxAngle, expected, 8);
}

struct HingeLimitCase {
  const char* name;
  float minAngle, maxAngle;
  float torque;  // about the hinge axis, newton metres
  float expected;  // where the angle settles
};

class HingeLimitTest : public PhysicsJointTest, public ::testing::WithParamInterface<HingeLimitCase> {};

TEST_P(HingeLimitTest, ASteadyTorqueTurnsTheBodyToTheLimitInItsSense) {
  const HingeLimitCase& c = GetParam();
  physics().setGravity({0, 0, 0});
  auto* hinge = Rod<HingeJoint>("Rod", {0, 3, 0}, Anchor("Base", {0, 3.1f, 0}));
  hinge->axis = {0, 0, 1};
  hinge->minAngle = c.minAngle;
  hinge->maxAngle = c.maxAngle;
  Rigidbody* rb = hinge->GetComponent<Rigidbody>();
  for (int i = 0; i < 150; ++i) {
    rb->AddTorque({0, 0, c.torque});
    world.Step();
    // The body reaches a limit at speed; the soft limit lets it overshoot a few degrees.
    ASSERT_GE(hinge->angle(), c.minAngle - 8) << "step " << i;
    ASSERT_LE(hinge->angle(), c.maxAngle + 8) << "step " << i;
  }
  EXPECT_NEAR(hinge->angle(), c.expected, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, HingeLimitTest,
                         ::testing::Values(HingeLimitCase{"KneeBends", 0, 140, 2, 140},
                                           HingeLimitCase{"KneeStopsStraight", 0, 140, -2, 0},
                                           HingeLimitCase{"DoorOneWay", -30, 60, -2, -30},
                                           HingeLimitCase{"DoorOtherWay", -30, 60, 2, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsJointTest, AConeTwistJointHoldsSwingAndTwistWithinTheirLimits) {
  physics().setGravity({0, 0, 0});
  auto* joint = Rod<ConeTwistJoint>("Arm", {0, 3, 0}, Anchor("Shoulder", {0, 3.1f, 0}));
  joint->axis = {0, -1, 0};  // the rod's own direction: swing is its tilt away from hanging
  joint->secondaryAxis = {1, 0, 0};
  joint->swing1Limit = 30;
  joint->swing2Limit = 30;
  joint->twistLimit = 15;
  Rigidbody* rb = joint->GetComponent<Rigidbody>();
  float maxSwing = 0, maxTwist = 0;
  for (int i = 0; i < 200; ++i) {
    // Push the lower end sideways and twist the rod about its length.
    rb->AddForceAtPosition({3, 0, 2}, rb->transform().TransformPoint({0, -0.5f, 0}));
    rb->AddTorque({0, 0.5f, 0});
    world.Step();
    maxSwing = std::max(maxSwing, joint->CurrentSwing());
    maxTwist = std::max(maxTwist, std::fabs(joint->CurrentTwist()));
    const Vec3 top = rb->transform().TransformPoint({0, 0.5f, 0});
    ASSERT_NEAR(Distance(top, Vec3(0, 3, 0)), 0, 0.03f) << "step " << i;
  }
  EXPECT_GT(maxSwing, 25);
  EXPECT_LT(maxSwing, 30 + 8);
  EXPECT_GT(maxTwist, 10);
  EXPECT_LT(maxTwist, 15 + 8);  // the limits are soft, as Bullet's are
}

TEST_F(PhysicsJointTest, JointsActOnlyWithADynamicBodyAndComeBackAfterARebuild) {
  Rigidbody* base = Anchor("Base", {0, 3.1f, 0});
  auto* hinge = Rod<HingeJoint>("Rod", {0, 3, 0}, base);
  Rigidbody* rb = hinge->GetComponent<Rigidbody>();
  rb->isKinematic = true;
  world.Step();
  EXPECT_FALSE(hinge->active());  // two kinematic bodies: nothing to solve

  // Handed to physics: the joint is made and holds the rod up.
  rb->isKinematic = false;
  world.Step(25);
  EXPECT_TRUE(hinge->active());
  EXPECT_NEAR(rb->position().y, 2.5f, 0.05f);

  // A new collider rebuilds the Bullet body; the joint is made again before the next step.
  GameObject* extra = world.Spawn("Weight", &rb->gameObject());
  extra->transform().setLocalPosition({0, -0.5f, 0});
  extra->AddComponent<SphereCollider>()->radius = 0.1f;
  world.Step(25);
  EXPECT_TRUE(hinge->active());
  EXPECT_NEAR(rb->position().y, 2.5f, 0.05f);

  // The base moved by code drags the rod along.
  base->transform().setPosition({2, 3.1f, 0});
  world.Step(50);
  EXPECT_NEAR(rb->position().x, 2, 0.1f);

  // Disabled, the joint lets go.
  hinge->set_enabled(false);
  world.Step(25);
  EXPECT_FALSE(hinge->active());
  EXPECT_LT(rb->position().y, 2.0f);
}

TEST_F(PhysicsJointTest, ADestroyedPartnerLeavesTheBodyFreeRatherThanPinned) {
  Rigidbody* base = Anchor("Base", {0, 3.1f, 0});
  auto* hinge = Rod<HingeJoint>("Rod", {0, 3, 0}, base);
  world.Step(5);
  ASSERT_TRUE(hinge->active());
  Destroy(&base->gameObject());
  world.Step(25);
  EXPECT_FALSE(hinge->active());
  EXPECT_LT(hinge->GetComponent<Rigidbody>()->position().y, 2.0f);  // falling freely
}

TEST_F(PhysicsJointTest, BadLimitsFailTheLoadNamingTheField) {
  TempAssets assets;
  assets.WriteProject({"Scene"});
  world.UseAssets(assets.dir);
  const struct {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "ConeTwistJoint", "fields": {"swing1Limit": 200}})",
       "/objects/0/components/0/fields/swing1Limit: must lie between 0 and 180, found 200"},
      {R"({"type": "ConeTwistJoint", "fields": {"twistLimit": -5}})",
       "/objects/0/components/0/fields/twistLimit: must lie between 0 and 180, found -5"},
      {R"({"type": "ConeTwistJoint", "fields": {"softness": 2}})",
       "/objects/0/components/0/fields/softness: must lie between 0 and 1, found 2"},
      {R"({"type": "HingeJoint", "fields": {"minAngle": -270}})",
       "/objects/0/components/0/fields/minAngle: must lie between -180 and 180, found -270"},
      {R"({"type": "HingeJoint", "fields": {"connectedBody": "/Nowhere"}})",
       "/objects/0/components/0/fields/connectedBody: no object at path \"/Nowhere\""},
  };
  for (const auto& c : cases) {
    std::string file;
    const std::string error = LoadErrorOfComponents(assets, world, c.component, &file);
    EXPECT_EQ(error, file + ": " + c.expected);
  }
}

}  // namespace
}  // namespace cape::test
