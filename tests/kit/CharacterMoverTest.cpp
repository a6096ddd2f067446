// The kinematic mover: stops at walls a skin short, slides along them, stands on floors and
// counts slopes by the slope limit, meets other movers and dynamic bodies without pushing them,
// and leaves the world up to date for the next query.
#include "platform/kit/character/CharacterMover.h"

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

constexpr float kStep = 0.02f;

class CharacterMoverTest : public ::testing::Test {
protected:
  void SetUp() override { Box("Ground", {0, -1, 0}, {200, 2, 200}); }

  BoxCollider* Box(const char* name, Vec3 centre, Vec3 size, Quat rotation = Quat(1, 0, 0, 0)) {
    GameObject* o = world.Spawn(name);
    o->transform().setPosition(centre);
    o->transform().setRotation(rotation);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    return b;
  }
  // A walker's capsule (radius 0.3, 1.8 tall) centred at `centre`.
  CharacterMover* Walker(Vec3 centre) {
    GameObject* o = world.Spawn("Walker");
    o->transform().setPosition(centre);
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    return o->AddComponent<CharacterMover>();
  }
  // Walks with gravity for `steps` steps, as a crowd member does; returns the last velocity.
  Vec3 Walk(CharacterMover* m, Vec3 horizontal, int steps) {
    Vec3 v = horizontal;
    for (int i = 0; i < steps; ++i) {
      v = Vec3(horizontal.x, v.y - 9.8f * kStep, horizontal.z);
      v = m->MoveAndSlide(v, kStep);
    }
    return v;
  }
  Vec3 At(CharacterMover* m) { return m->transform().position(); }

  SceneTestContext world{kStep};
};

TEST_F(CharacterMoverTest, FallsOntoTheFloorAndStandsThere) {
  CharacterMover* m = Walker({0, 1.5f, 0});
  const Vec3 v = Walk(m, Vec3(0.0f), 50);
  EXPECT_NEAR(At(m).y, 0.9f, 0.002f);  // the soles a skin above y = 0
  EXPECT_TRUE(m->isOnFloor());
  EXPECT_FLOAT_EQ(v.y, 0);  // what the floor took away
  // At rest on the floor a step costs one sweep into it; a walk costs one more.
  EXPECT_EQ(m->lastSweepCount(), 1);
  Walk(m, {1.5f, 0, 0}, 1);
  EXPECT_EQ(m->lastSweepCount(), 2);
}

TEST_F(CharacterMoverTest, StopsAtAWallASkinShortAndSlidesAlongIt) {
  Box("Wall", {2, 2, 0}, {1, 4, 20});  // face at x = 1.5
  CharacterMover* head = Walker({0, 0.9f, 0});
  Walk(head, {1.5f, 0, 0}, 100);
  EXPECT_NEAR(At(head).x, 1.5f - 0.3f, 0.002f);
  EXPECT_NEAR(At(head).z, 0, 1e-4);
  EXPECT_TRUE(head->isOnWall());
  // At 45 degrees into the wall only the part along it is left: 1.5 / sqrt(2) m/s along z.
  CharacterMover* slant = Walker({0, 0.9f, -5});
  Walk(slant, {1.06066f, 0, 1.06066f}, 100);  // reaches the wall after about 1.1 s
  const float z0 = At(slant).z;
  Walk(slant, {1.06066f, 0, 1.06066f}, 50);
  EXPECT_NEAR(At(slant).z - z0, 1.06066f, 0.01f);
  EXPECT_NEAR(At(slant).x, 1.2f, 0.002f);
}

struct SlopeCase {
  const char* name;
  float degrees;  // the ramp's tilt about z
  bool floor;
};

class CharacterMoverSlope : public CharacterMoverTest, public ::testing::WithParamInterface<SlopeCase> {};

// A tilted box is not axis-aligned with the capsule, which takes the general sweep.
TEST_P(CharacterMoverSlope, SurfacesWithinTheSlopeLimitAreFloor) {
  const SlopeCase& c = GetParam();
  Box("Ramp", {0, 0, 0}, {20, 2, 20}, Euler(0, 0, c.degrees));
  CharacterMover* m = Walker({0, 3, 0});
  Vec3 v(0.0f);
  for (int i = 0; i < 100 && !m->isOnFloor() && !m->isOnWall(); ++i) v = m->MoveAndSlide(v - Vec3(0, 9.8f * kStep, 0), kStep);
  EXPECT_EQ(m->isOnFloor(), c.floor);
  EXPECT_EQ(m->isOnWall(), !c.floor);
  if (c.floor) EXPECT_NEAR(m->floorNormal().y, std::cos(c.degrees * Deg2Rad), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharacterMoverSlope,
                         ::testing::Values(SlopeCase{"Gentle", 20, true}, SlopeCase{"UnderTheLimit", 40, true},
                                           SlopeCase{"OverTheLimit", 55, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterMoverTest, MoversMeetEachOtherAndDoNotPushDynamicBodies) {
  CharacterMover* a = Walker({0, 0.9f, 0});
  CharacterMover* b = Walker({2, 0.9f, 0});
  Walk(a, {1.5f, 0, 0}, 100);
  EXPECT_NEAR(At(a).x, 2 - 0.6f, 0.003f);  // capsule to capsule
  EXPECT_NEAR(At(b).x, 2, 1e-6);
  GameObject* crate = world.Spawn("Crate");
  crate->transform().setPosition({0, 0.5f, 5});
  crate->AddComponent<BoxCollider>()->size = Vec3(1);
  crate->AddComponent<Rigidbody>()->mass = 50;
  world.Step(50);  // settle
  const Vec3 rest = crate->transform().position();
  CharacterMover* c = Walker({0, 0.9f, 3});
  for (int i = 0; i < 100; ++i) {
    c->MoveAndSlide({0, -0.2f, 1.5f}, kStep);
    world.Step();
  }
  EXPECT_NEAR(At(c).z, 5 - 0.5f - 0.3f, 0.003f);
  EXPECT_NEAR(glm::length(crate->transform().position() - rest), 0, 1e-3);
}

TEST_F(CharacterMoverTest, TheNextQuerySeesTheMoverWhereItWent) {
  CharacterMover* m = Walker({0, 0.9f, 0});
  Walk(m, Vec3(0.0f), 5);
  for (int i = 0; i < 10; ++i) {
    m->MoveAndSlide({5, 0, 0}, kStep);
    RaycastHit hit;
    // A ray from beyond the walker back along its path meets the capsule's face at x + 0.3.
    ASSERT_TRUE(Physics::Raycast({10, 0.9f, 0}, {-1, 0, 0}, hit, 20));
    EXPECT_NEAR(hit.point.x, At(m).x + 0.3f, 1e-4) << "move " << i;
    EXPECT_EQ(&hit.collider->gameObject(), &m->gameObject());
  }
}

}  // namespace
}  // namespace cape::test
