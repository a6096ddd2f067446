// The player's aim point follows the camera's view turned level; a person's gun keeps its own.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "player/CameraAimPoint.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

TEST(CameraAimPoint, LiesAheadAlongTheLevelViewOnlyForThePlayer) {
  SceneTestContext world;
  GameObject* cam = world.Spawn("MainCamera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform().setEulerAngles(Vec3(30, 90, 0));  // looking down at the street, towards +X
  struct Case {
    const char* tag;
    Vec3 expected;
  };
  for (const Case c : {Case{"Player", Vec3(2 + 40, 1.4f, 3)}, Case{"Untagged", Vec3(2, 1, 3)}}) {
    SCOPED_TRACE(c.tag);
    GameObject* who = world.Spawn(c.tag);
    who->tag = c.tag;
    who->transform().setPosition(Vec3(2, 0, 3));
    GameObject* gun = world.Spawn("Gun", who);
    GameObject* aim = world.Spawn("AimPoint", gun);
    aim->transform().setLocalPosition(Vec3(0, 1, 0));
    aim->AddComponent<CameraAimPoint>();
    world.Step();
    const Vec3 p = aim->transform().position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
  }
}

}  // namespace
}  // namespace cape::test
