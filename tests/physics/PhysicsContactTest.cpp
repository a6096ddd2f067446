// Trigger and collision callbacks: which fire, how often, in what order, on which objects, and
// what they carry.
#include "tests/physics/PhysicsFixture.h"

namespace cape::test {
namespace {

class PhysicsContactTest : public PhysicsFixture {};

// A ball flying through a trigger volume: enter, stay (every step inside) and exit, once each and
// in that order, on both objects.
TEST_F(PhysicsContactTest, ABodyPassingThroughATriggerEntersStaysAndExitsOnBothSides) {
  BoxCollider* gate = StaticBox("Gate", {0, 0, 5}, {2, 2, 1});
  gate->isTrigger = true;
  auto* gateProbe = gate->gameObject().AddComponent<ContactProbe>();
  Rigidbody* ball = Ball("Ball", {0, 0, 0}, 0.25f, false);
  auto* ballProbe = ball->gameObject().AddComponent<ContactProbe>();
  ball->setVelocity({0, 0, 5});  // 0.1 m per step: inside for about (1 + 0.5) / 0.1 = 15 steps
  world.Step(100);

  EXPECT_EQ(gateProbe->Collapsed(), (std::vector<std::string>{"Enter Ball", "Stay Ball", "Exit Ball"}));
  EXPECT_EQ(ballProbe->Collapsed(), (std::vector<std::string>{"Enter Gate", "Stay Gate", "Exit Gate"}));
  EXPECT_EQ(gateProbe->Count("Enter Ball"), 1);
  EXPECT_EQ(gateProbe->Count("Exit Ball"), 1);
  EXPECT_NEAR(gateProbe->Count("Stay Ball"), 14, 2);
  EXPECT_EQ(ballProbe->events.size(), gateProbe->events.size());
  // The trigger never pushed the ball.
  EXPECT_NEAR(ball->velocity().z, 5, 1e-4);
}

TEST_F(PhysicsContactTest, TriggersNeedABodyAndHonourTheLayerMatrix) {
  // Static collider in a static trigger: nothing. A kinematic body in it: reported.
  BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
  zone->isTrigger = true;
  auto* probe = zone->gameObject().AddComponent<ContactProbe>();
  StaticBox("Crate", {0, 0, 0}, {1, 1, 1});
  Rigidbody* lift = BoxBody("Lift", {1, 0, 0}, {1, 1, 1});
  lift->isKinematic = true;
  world.Step(3);
  EXPECT_EQ(probe->Collapsed(), (std::vector<std::string>{"Enter Lift", "Stay Lift"}));

  // Layer 8 ignores layer 0: moving the lift onto layer 8 ends the contact.
  Physics::IgnoreLayerCollision(0, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 0));
  lift->gameObject().layer = 8;
  world.Step(2);
  EXPECT_EQ(probe->Collapsed().back(), "Exit Lift");
}

TEST_F(PhysicsContactTest, LeavingTheWorldEndsContactsWithAnExitToTheOtherSide) {
  BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
  zone->isTrigger = true;
  auto* probe = zone->gameObject().AddComponent<ContactProbe>();
  Rigidbody* a = Ball("A", {0, 0, 0}, 0.5f, false);
  Rigidbody* b = Ball("B", {1, 1, 0}, 0.5f, false);
  world.Step(2);
  probe->events.clear();
  a->gameObject().SetActive(false);  // deactivated: an exit at the next callback phase
  world.engine.DestroyImmediate(&b->gameObject());  // destroyed: its contacts end silently
  world.Step(2);
  EXPECT_EQ(probe->Collapsed(), (std::vector<std::string>{"Exit A"}));
  a->gameObject().SetActive(true);
  world.Step(1);
  EXPECT_EQ(probe->events.back(), "Enter A");
}

TEST_F(PhysicsContactTest, CollisionEnterCarriesTheNormalAndTheOtherBodysVelocity) {
  BoxCollider* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto* groundProbe = ground->gameObject().AddComponent<ContactProbe>();
  Rigidbody* crate = BoxBody("Crate", {0, 2, 0}, {1, 1, 1});
  auto* crateProbe = crate->gameObject().AddComponent<ContactProbe>();
  crate->setVelocity({1, 0, 0});
  world.Step(60);

  ASSERT_EQ(crateProbe->enters.size(), 1u);
  ASSERT_EQ(groundProbe->enters.size(), 1u);
  const Collision& onCrate = crateProbe->enters[0];
  const Collision& onGround = groundProbe->enters[0];
  EXPECT_EQ(onCrate.collider->gameObject().name, "Ground");
  EXPECT_FALSE(onCrate.rigidbody);
  EXPECT_EQ(onGround.rigidbody.get(), crate);
  ASSERT_GT(onCrate.contactCount(), 0);
  ASSERT_GT(onGround.contactCount(), 0);
  // Normals point from the other collider towards the receiver.
  EXPECT_NEAR(onCrate.GetContact(0).normal.y, 1, 1e-3);
  EXPECT_NEAR(onGround.GetContact(0).normal.y, -1, 1e-3);
  // Found within one step of the touch: at most one step's fall (0.11 m) deep.
  EXPECT_NEAR(onCrate.GetContact(0).point.y, 0, 0.11);
  EXPECT_LT(onCrate.GetContact(0).separation, 0.011f);
  // The crate fell 1.5 m: it arrives at about sqrt(2 g h) = 5.4 m/s, still drifting at 1 m/s.
  const Vec3 v = onGround.otherVelocity;
  EXPECT_NEAR(v.y, -std::sqrt(2 * 9.81f * 1.5f), 0.25);
  EXPECT_NEAR(v.x, 1, 0.01);
  EXPECT_EQ(onCrate.otherVelocity, Vec3(0.0f));
  EXPECT_EQ(onGround.relativeVelocity, v);
  EXPECT_EQ(onCrate.relativeVelocity, -v);
  // Resting afterwards: one enter, stays, no exit.
  EXPECT_EQ(crateProbe->Collapsed(), (std::vector<std::string>{"CEnter Ground", "CStay Ground"}));
}

TEST_F(PhysicsContactTest, CallbacksReachTheBodysObjectForAChildCollider) {
  StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* car = world.Spawn("Car");
  car->transform().setPosition({0, 1, 0});
  car->AddComponent<Rigidbody>();
  auto* carProbe = car->AddComponent<ContactProbe>();
  GameObject* wheel = world.Spawn("Wheel", car);
  wheel->transform().setLocalPosition({0, -0.5f, 0});
  wheel->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* wheelProbe = wheel->AddComponent<ContactProbe>();
  world.Step(50);
  EXPECT_EQ(carProbe->Count("CEnter Ground"), 1);
  EXPECT_EQ(wheelProbe->Count("CEnter Ground"), 1);
  // Two colliders of one body never touch each other.
  car->AddComponent<BoxCollider>()->size = {1, 1, 1};
  world.Step(5);
  EXPECT_EQ(carProbe->Count("CEnter Wheel") + carProbe->Count("CEnter Car"), 0);
}

TEST_F(PhysicsContactTest, IgnoredLayersLetABodyFallThrough) {
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, 8);
  Rigidbody* ball = Ball("Ball", {0, 1, 0});
  ball->gameObject().layer = 9;
  Physics::IgnoreLayerCollision(8, 9);
  world.Step(50);
  EXPECT_LT(ball->position().y, -1);
  Physics::IgnoreLayerCollision(8, 9, false);
  ball->setPosition({0, 1, 0});
  world.Step(50);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.05);
}

}  // namespace
}  // namespace cape::test
