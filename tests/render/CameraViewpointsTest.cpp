// Fixed viewpoints: Show puts the camera there, sets the time of day and sets off the effect.
#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/render/CameraViewpoints.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

TEST(RenderCameraViewpoints, ShowPlacesTheCameraWithItsHourAndEffect) {
  test::SceneTestContext world(0.05f);
  world.UseAssets(CAPE_SOURCE_DIR "/assets");
  auto* settings = world.SpawnWith<RenderSettings>("Settings");
  auto* v = world.SpawnWith<CameraViewpoints>("Camera");
  v->positions = {{1, 2, 3}, {0, 40, -10}, {5, 1, 5}};
  v->angles = {{0, 90, 0}, {30, 0, 0}};
  v->timesOfDay = {0, 2};
  ReadContext ctx;
  v->effect = world.engine.GetSystem<AssetDatabase>()->LoadTemplate("templates/fx/Sparks.json", ctx);
  v->effectViewpoint = 2;
  world.Step();  // Start shows the first
  EXPECT_EQ(v->transform().position(), Vec3(1, 2, 3));
  v->Show(1);
  EXPECT_EQ(v->transform().position(), Vec3(0, 40, -10));
  EXPECT_NEAR(v->transform().eulerAngles().x, 30, 1e-3f);
  EXPECT_EQ(settings->timeOfDay, 2);
  EXPECT_EQ(world.engine.FindObject("/Sparks"), nullptr);
  v->Show(2);
  EXPECT_EQ(settings->timeOfDay, 0) << "no hour given: day";
  ASSERT_NE(world.engine.FindObject("/Sparks"), nullptr) << "the effect of that viewpoint";
  v->Show(7);  // no such viewpoint: nothing moves
  EXPECT_EQ(v->transform().position(), Vec3(5, 1, 5));
}

}  // namespace
}  // namespace cape
