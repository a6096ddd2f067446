// The laser beam: ends on the first collider ahead or at its maximum length, passes through
// the shooter, follows its object's aim every frame, and strikes with a flare and sparks only
// while it hits something.
#include "platform/kit/laser/LaserBeam.h"

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

class LaserBeamTest : public ::testing::Test {
protected:
  void Wall(Vec3 centre) {
    GameObject* w = world.Spawn("Wall");
    w->transform().setPosition(centre);
    w->AddComponent<BoxCollider>()->size = Vec3(4, 4, 0.2f);
  }
  LaserBeam* Beam(Vec3 at, float maxLength = 20) {
    GameObject* o = world.Spawn("Beam");
    o->transform().setPosition(at);
    auto* beam = o->AddComponent<LaserBeam>();
    beam->maxLength = maxLength;
    return beam;
  }
  static ParticleSystem* Sparks(LaserBeam& b) {
    for (auto& c : b.gameObject().children())
      if (c->name == "Sparks") return c->GetComponent<ParticleSystem>();
    return nullptr;
  }
  SceneTestContext world{0.02f};
};

TEST_F(LaserBeamTest, EndsOnTheFirstColliderAheadOrAtItsMaximumLength) {
  Wall({0, 1, 5});
  LaserBeam* beam = Beam({0, 1, 0});
  world.Step();
  EXPECT_TRUE(beam->hitting());
  EXPECT_NEAR(beam->endPoint().z, 4.9f, 1e-3);  // the wall's near face
  EXPECT_NEAR(beam->length(), 4.9f, 1e-3);
  // The glowing line runs from the start to the end point.
  for (auto& c : beam->gameObject().children())
    if (auto* line = c->GetComponent<LineRenderer>()) {
      ASSERT_EQ(line->positionCount(), 2) << c->name;
      EXPECT_EQ(line->GetPosition(0), Vec3(0, 1, 0));
      EXPECT_EQ(line->GetPosition(1), beam->endPoint());
    }

  // Turned away from the wall: the full length, nothing struck.
  beam->transform().setRotation(Euler(0, 90, 0));
  world.Step();
  EXPECT_FALSE(beam->hitting());
  EXPECT_NEAR(Distance(beam->endPoint(), Vec3(20, 1, 0)), 0, 1e-3);

  // A shorter beam does not reach the wall.
  beam->transform().setRotation(Quat(1, 0, 0, 0));
  beam->maxLength = 3;
  world.Step();
  EXPECT_FALSE(beam->hitting());
  EXPECT_NEAR(beam->endPoint().z, 3, 1e-3);
}

TEST_F(LaserBeamTest, PassesThroughTheShooterItIsToldToIgnore) {
  Wall({0, 1, 5});
  GameObject* shooter = world.Spawn("Shooter");
  auto* capsule = shooter->AddComponent<CapsuleCollider>();
  capsule->center = Vec3(0, 0.9f, 0.5f);
  capsule->direction = 2;  // lying along the beam, so the ray surely crosses it
  LaserBeam* beam = Beam({0, 1, -1});
  world.Step();
  EXPECT_LT(beam->endPoint().z, 1.0f);  // stopped on the shooter's own capsule
  beam->ignore.reset(&shooter->transform());
  world.Step();
  EXPECT_NEAR(beam->endPoint().z, 4.9f, 1e-3);
}

TEST_F(LaserBeamTest, SparksFlyOnlyWhileItStrikes) {
  Wall({0, 1, 5});
  LaserBeam* beam = Beam({0, 1, 0});
  ParticleSystem* sparks = Sparks(*beam);
  ASSERT_NE(sparks, nullptr);
  world.Step(10);
  EXPECT_TRUE(sparks->isEmitting());
  EXPECT_GT(sparks->particleCount(), 0);
  EXPECT_NEAR(sparks->transform().position().z, 4.9f - 0.02f, 1e-3);  // on the face, off it a little
  // Sparks leave the surface back towards the shooter.
  EXPECT_LT(sparks->transform().forward().z, -0.99f);

  beam->transform().setRotation(Euler(0, 180, 0));
  world.Step();
  EXPECT_FALSE(sparks->isEmitting());
  world.RunSeconds(1);
  EXPECT_EQ(sparks->particleCount(), 0);
}

TEST_F(LaserBeamTest, KeepsThePartsATemplateBrings) {
  GameObject* o = world.Spawn("Beam");
  GameObject* core = world.Spawn("Core", o);
  auto* line = core->AddComponent<LineRenderer>();
  line->startColor = Color{0, 1, 0, 1};
  o->AddComponent<LaserBeam>();
  int cores = 0;
  for (auto& c : o->children()) cores += c->name == "Core";
  EXPECT_EQ(cores, 1);
  EXPECT_EQ(line->startColor, (Color{0, 1, 0, 1}));
  EXPECT_EQ(line->positionCount(), 2);
}

}  // namespace
}  // namespace cape::test
