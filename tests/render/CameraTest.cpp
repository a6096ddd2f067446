// Camera projection conventions: where world points land on the screen and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/Camera.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// The expected pixels below follow from this size: the screen centre is (480, 270) and the aspect
// is 960 / 540, about 1.78.
constexpr float kW = 960, kH = 540;  // the headless screen

// The object belongs to the world, so the returned camera must not be used after that world is
// gone. Field of view, clip planes and orthographic size keep their defaults, and the expected
// numbers below depend on them.
Camera* MakeCamera(test::SceneTestContext& w, Vec3 pos, Vec3 euler, bool ortho = false) {
  GameObject* o = w.Spawn("Camera");
  o->transform().setPosition(pos);
  o->transform().setEulerAngles(euler);
  Camera* c = o->AddComponent<Camera>();
  c->orthographic = ortho;
  return c;
}

// Pixels off the centre for a point `side` metres across at `ahead` metres in front, with the
// default vertical field of view of 60 degrees.
float PixelsAcross(float side, float ahead, float halfScreenPixels, float aspectFactor) {
  // At distance `ahead` the view reaches ahead * tan(30°) above its centre line, and that times
  // the aspect to the side. One metre at 10 m is 270 / 5.77, about 46.8 pixels upwards; sideways
  // 480 / (5.77 * 1.78) gives the same 46.8, so pixels are square.
  return halfScreenPixels * side / (ahead * std::tan(30 * Deg2Rad) * aspectFactor);
}

// Each row gets a world of its own, so one row's camera can't affect the next. The z of a screen
// point is metres along the camera's forward, not a depth buffer value, hence 10 for a point 10 m
// ahead.
TEST(RenderCamera, WorldPointsLandWhereTheConventionsSay) {
  struct Case {
    const char* what;
    Vec3 camPos, camEuler;
    bool ortho;
    Vec3 world;
    Vec3 screen;  // expected pixels and distance ahead
  };
  const float aspect = kW / kH;
  // The orthographic rows rely on a default half height of 5: y = 5 lands on the top edge at 540,
  // and x = 2.5 lands at 480 + 480 * 2.5 / (5 * 1.78) = 615 even at 80 m.
  const Case cases[] = {
      {"straight ahead is the centre", Zero, Zero, false, {0, 0, 10}, {480, 270, 10}},
      {"+x is right of centre", Zero, Zero, false, {1, 0, 10}, {480 + PixelsAcross(1, 10, 480, aspect), 270, 10}},
      {"+y is above centre", Zero, Zero, false, {0, 1, 10}, {480, 270 + PixelsAcross(1, 10, 270, 1), 10}},
      {"yaw 90 looks along +x", Zero, {0, 90, 0}, false, {10, 0, 0}, {480, 270, 10}},
      {"yaw 90: -z is on the right", Zero, {0, 90, 0}, false, {10, 0, -1}, {480 + PixelsAcross(1, 10, 480, aspect), 270, 10}},
      {"pitch 90 looks down", {0, 10, 0}, {90, 0, 0}, false, {0, 0, 0}, {480, 270, 10}},
      {"pitch 90: +z is up the screen", {0, 10, 0}, {90, 0, 0}, false, {0, 0, 1}, {480, 270 + PixelsAcross(1, 10, 270, 1), 10}},
      {"a moved camera", {5, 2, -3}, Zero, false, {5, 2, 7}, {480, 270, 10}},
      {"orthographic: half size reaches the top", Zero, Zero, true, {0, 5, 30}, {480, 540, 30}},
      {"orthographic: no perspective shrink", Zero, Zero, true, {2.5f, 0, 80}, {480 + 480 * 2.5f / (5 * aspect), 270, 80}},
  };
  for (const Case& c : cases) {
    test::SceneTestContext world;
    Camera* cam = MakeCamera(world, c.camPos, c.camEuler, c.ortho);
    const Vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 0.05f) << c.what;
    EXPECT_NEAR(s.y, c.screen.y, 0.05f) << c.what;
    EXPECT_NEAR(s.z, c.screen.z, 1e-3f) << c.what;
  }
}

// A pixel turned into a ray and any point of that ray projected again must give the same pixel,
// for both projections and with a camera that is moved and turned, so a mistake in the view
// transform shows too.
TEST(RenderCamera, ScreenPointToRayInvertsTheProjection) {
  for (bool ortho : {false, true}) {
    test::SceneTestContext world;
    Camera* cam = MakeCamera(world, {3, 4, -2}, {20, 35, 0}, ortho);
    const Vec3 eye = cam->transform().position(), fwd = cam->transform().forward();
    for (Vec2 p : {Vec2(480, 270), Vec2(0, 0), Vec2(959, 539), Vec2(100, 400), Vec2(700, 30)}) {
      const Ray r = cam->ScreenPointToRay(p);
      EXPECT_NEAR(Magnitude(r.direction), 1, 1e-5f);
      // Measured along forward because a perspective ray through a corner starts farther from the
      // eye than nearClipPlane, though still on that plane.
      EXPECT_NEAR(Dot(r.origin - eye, fwd), cam->nearClipPlane, 1e-3f) << "the ray starts on the near plane";
      for (float along : {1.0f, 25.0f, 300.0f}) {
        const Vec3 back = cam->WorldToScreenPoint(r.GetPoint(along));
        EXPECT_NEAR(back.x, p.x, 0.05f) << (ortho ? "ortho " : "perspective ") << along;
        EXPECT_NEAR(back.y, p.y, 0.05f) << (ortho ? "ortho " : "perspective ") << along;
      }
    }
    const Ray centre = cam->ScreenPointToRay(Vec2(480, 270));
    EXPECT_NEAR(Dot(centre.direction, fwd), 1, 1e-5f);
  }
}

// The z passed in is a distance along forward, not along the slanted line to the point: viewport
// (1, 1, 50) lies on the plane 50 m ahead, so its straight distance from the eye is more than 50.
TEST(RenderCamera, ViewportToWorldPointIsAtTheAskedDistance) {
  test::SceneTestContext world;
  Camera* cam = MakeCamera(world, {1, 2, 3}, {10, -40, 0});
  const Vec3 eye = cam->transform().position(), fwd = cam->transform().forward();
  const Vec3 centre = cam->ViewportToWorldPoint({0.5f, 0.5f, 10});
  EXPECT_NEAR(Distance(centre, eye + fwd * 10.0f), 0, 1e-3f);
  for (Vec3 v : {Vec3(0, 0, 5), Vec3(1, 1, 50), Vec3(0.25f, 0.8f, 2)}) {
    const Vec3 p = cam->ViewportToWorldPoint(v);
    EXPECT_NEAR(Dot(p - eye, fwd), v.z, 1e-3f);
    const Vec3 back = cam->WorldToViewportPoint(p);
    EXPECT_NEAR(back.x, v.x, 1e-4f);
    EXPECT_NEAR(back.y, v.y, 1e-4f);
  }
  // The camera's rectangle: a camera on the right half maps viewport 0 to the screen's middle.
  cam->rect = {0.5f, 0, 0.5f, 1};
  // The rectangle starts at 0.5 * 960 = 480 and is 480 pixels wide, so the aspect drops to 480 /
  // 540, about 0.89.
  EXPECT_NEAR(cam->ViewportToScreenPoint({0, 0, 1}).x, 480, 1e-3f);
  EXPECT_NEAR(cam->aspect(), 480.0f / 540.0f, 1e-5f);
}

// The order of enabled cameras decides between several tagged ones. Disabling a camera or
// deactivating its object takes it out of that order, and enabling it again appends it, so `b`
// stays main after `a` returns.
TEST(RenderCamera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  test::SceneTestContext world;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = MakeCamera(world, Zero, Zero);
  EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are not the main one";
  Camera* a = MakeCamera(world, Zero, Zero);
  a->gameObject().tag = "MainCamera";
  Camera* b = MakeCamera(world, Zero, Zero);
  b->gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), a);
  a->set_enabled(false);
  EXPECT_EQ(Camera::main(), b);
  a->set_enabled(true);
  EXPECT_EQ(Camera::main(), b) << "re-enabled cameras go to the back of the order";
  b->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), a);
  // Destroyed at once, so the lookups below need no frame in between. `b` still exists, but its
  // object is inactive, which leaves only the untagged camera in the list.
  world.engine.DestroyImmediate(&a->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
}

}  // namespace
}  // namespace cape
