// The rotating props: which axis a fan spins about, how its direction flips, per-frame against
// per-second rates, a circle without a target, the city switched on at start, and the solid
// parts of the ferris wheel and the rooftop fan.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Transform.h"
#include "platform/data/Template.h"
#include "platform/physics/Physics.h"
#include "props/CityActivator.h"
#include "props/Fan.h"
#include "props/RotateCircle.h"
#include "props/rotate_object.h"
#include "tests/support/DumpedFields.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Angle in degrees between two rotations (0 when equal).
float AngleBetween(Quat a, Quat b) { return Angle(a, b); }

struct FanCase {
  const char* name;
  bool x, y, z, clockWise;
  Vec3 axis;      // the own axis expected to turn
  float degrees;  // after one second at the default 250 per second
};

TEST(Fan, SpinsAboutTheFirstAxisSetAndSignFollowsDirection) {
  const FanCase cases[] = {
      {"x only", true, false, false, false, Right, 250},
      {"x and z: x wins", true, false, true, false, Right, 250},
      {"y and z: y wins", false, true, true, true, Up, -250},
      {"z clockwise", false, false, true, true, Forward, -250},
      {"none", false, false, false, false, Up, 0},
  };
  for (const FanCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SceneTestContext world(0.02f);
    GameObject* o = world.Spawn("Fan");
    // A tilted start shows that the turn is about the object's own axis, not the world's.
    const Quat start = Euler(Vec3(20, 35, 0));
    o->transform().setRotation(start);
    Fan* fan = o->AddComponent<Fan>();
    fan->x = c.x;
    fan->y = c.y;
    fan->z = c.z;
    fan->Clock_Wise = c.clockWise;
    world.Step(50);
    const Quat expected = start * AngleAxis(c.degrees, c.axis);
    EXPECT_LT(AngleBetween(o->transform().rotation(), expected), 0.05f);
  }
}

TEST(Fan, ChangeRotationTwiceGivesBackTheFirstDirection) {
  test::SceneTestContext world(0.02f);
  GameObject* o = world.Spawn("Fan");
  Fan* fan = o->AddComponent<Fan>();
  fan->z = true;
  fan->speed = 90;
  world.Step(1);  // before the first frame the sign comes from Clock_Wise (false: +)
  EXPECT_EQ(test::DumpedField(*o, "Fan", "c"), 1);
  fan->Change_Rotation();
  EXPECT_TRUE(fan->Clock_Wise);
  EXPECT_EQ(test::DumpedField(*o, "Fan", "c"), -1);
  const Quat before = o->transform().rotation();
  world.Step(50);  // one second back the other way
  EXPECT_LT(AngleBetween(o->transform().rotation(), before * AngleAxis(-90, Forward)), 0.05f);
  fan->Change_Rotation();
  EXPECT_FALSE(fan->Clock_Wise);
  EXPECT_EQ(test::DumpedField(*o, "Fan", "c"), 1);
}

TEST(Fan, ClockwiseFromDataTurnsBackwardsFromTheFirstFrame) {
  test::SceneTestContext world(0.05f);
  GameObject* o = world.Spawn("Fan");
  Fan* fan = o->AddComponent<Fan>();
  fan->y = true;
  fan->speed = 100;
  fan->Clock_Wise = true;
  world.Step(1);
  EXPECT_NEAR(o->transform().eulerAngles().y, 355.0f, 0.01f);
}

TEST(RotateObject, TurnsPerFrameSoOneSecondFollowsTheFrameRate) {
  struct Case {
    float dt;
    int frames;
    float degrees;
  };
  for (const Case& c : {Case{1.0f / 60, 60, 60}, Case{1.0f / 30, 30, 30}, Case{0.05f, 20, 20}}) {
    SCOPED_TRACE(c.frames);
    test::SceneTestContext world(c.dt);
    GameObject* o = world.Spawn("Sign");
    o->transform().setRotation(Euler(Vec3(0, 0, 30)));  // rolled: the yaw is about its own up
    auto* r = o->AddComponent<rotate_object>();
    r->y = 1;
    world.Step(c.frames);
    const Quat expected = Euler(Vec3(0, 0, 30)) * AngleAxis(c.degrees, Up);
    EXPECT_LT(AngleBetween(o->transform().rotation(), expected), 0.05f);
  }
}

TEST(RotateCircle, SpinsItsTargetAboutTheTargetsForwardAndLeavesItselfAlone) {
  test::SceneTestContext world(0.02f);
  GameObject* self = world.Spawn("Circle");
  GameObject* wheel = world.Spawn("Wheel");
  const Quat start = Euler(Vec3(0, 90, 0));  // the wheel faces +x: its own z is the world's x
  wheel->transform().setRotation(start);
  auto* rc = self->AddComponent<RotateCircle>();
  rc->_Target.reset(&wheel->transform());
  rc->rotationSpeed = 45;
  world.Step(100);  // two seconds
  EXPECT_LT(AngleBetween(wheel->transform().rotation(), start * AngleAxis(90, Forward)), 0.05f);
  EXPECT_LT(AngleBetween(self->transform().rotation(), Quat(1, 0, 0, 0)), 1e-4f);
}

TEST(RotateCircle, WithoutATargetNothingTurns) {
  test::SceneTestContext world(0.02f);
  GameObject* self = world.Spawn("Circle");
  self->AddComponent<RotateCircle>();
  world.Step(10);
  EXPECT_LT(AngleBetween(self->transform().rotation(), Quat(1, 0, 0, 0)), 1e-4f);
}

TEST(CityActivator, SwitchesTheEnvironmentOnBeforeTheFirstFrameAndItsPropsTurnThatFrame) {
  test::SceneTestContext world(0.05f);
  GameObject* env = world.Spawn("Environment");
  GameObject* fanObject = world.Spawn("Fan", env);
  Fan* fan = fanObject->AddComponent<Fan>();
  fan->y = true;
  fan->speed = 100;
  env->SetActive(false);
  auto* act = world.SpawnWith<CityActivator>("Activator");
  act->Environment.reset(env);
  world.Step(1);
  EXPECT_TRUE(env->activeSelf());
  EXPECT_NEAR(fanObject->transform().eulerAngles().y, 5.0f, 0.01f);
}

}  // namespace
}  // namespace cape

namespace cape {
namespace {

// A prop template of the game's assets, placed at the origin.
GameObject* PlaceProp(test::SceneTestContext& world, const std::string& name) {
  world.UseAssets(std::string(CAPE_SOURCE_DIR) + "/assets");
  std::ifstream in(std::string(CAPE_SOURCE_DIR) + "/assets/templates/" + name + ".json");
  auto t = std::make_shared<Template>();
  t->file = "templates/" + name + ".json";
  t->data = Json::parse(in);
  return Instantiate(TemplateRef{t}, Vec3(0), Quat(1, 0, 0, 0));
}

std::string HitName(Vec3 from, Vec3 direction) {
  RaycastHit hit;
  if (!Physics::Raycast(from, direction, hit, 50)) return "";
  return hit.collider->gameObject().name;
}

TEST(FerrisWheel, CabinsAreSolidWhereTheWheelHasTurnedThemAndThePostsStand) {
  test::SceneTestContext world(0.05f);
  PlaceProp(world, "FerrisWheel");
  world.Step(40);  // 2 s at 12 degrees per second: the wheel has turned 24 degrees
  const float a = 24 * Pi / 180;
  const Vec3 cabin0(-5 * std::sin(a), 6.3f + 5 * std::cos(a), 0);  // 5 m up the wheel at the start
  EXPECT_EQ(HitName(cabin0 + Vec3(0, 0, -5), Vec3(0, 0, 1)), "Cabin0");
  EXPECT_EQ(HitName(Vec3(0, 11.3f, -5), Vec3(0, 0, 1)), "");  // where it was: open air
  EXPECT_EQ(HitName(Vec3(-5, 1, -0.6f), Vec3(1, 0, 0)), "PostL");  // the post leans in: 0.3 m at its foot
}

TEST(RooftopFan, ItsRoundBaseStopsWhatLandsOnItAndNotBeyond) {
  test::SceneTestContext world(0.05f);
  PlaceProp(world, "RooftopFan");
  world.Step(1);
  struct Case {
    float x, z;
    bool solid;
  };
  // The base is 3.6 m across: near its rim straight out and on the diagonal it is solid, at the
  // corners of the square around it it is not; from the side it stops a walker.
  for (const Case& c : {Case{1.6f, 0, true}, Case{1.1f, 1.1f, true}, Case{0, -1.6f, true}, Case{1.6f, 1.6f, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    EXPECT_EQ(!HitName(Vec3(c.x, 5, c.z), Vec3(0, -1, 0)).empty(), c.solid);
  }
  RaycastHit side;
  ASSERT_TRUE(Physics::Raycast(Vec3(-6, 0, 0.3f), Vec3(1, 0, 0), side, 10));
  EXPECT_NEAR(side.point.x, -1.76f, 0.05f);  // twelve flat sides within the 1.8 m round
}

}  // namespace
}  // namespace cape
