// The orbit camera against a small fixture: pitch limits and the distance they bring, look input
// per control mode, the fallback to the "Player" object, and the line of sight against a wall.
#include <gtest/gtest.h>

#include "platform/input/GameControl.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerCamera.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

constexpr int kWallLayer = 10;

class PlayerCameraTest : public ::testing::Test {
protected:
  // A "Player"-tagged target at the origin and the camera pitched 15 degrees, looking along +Z.
  void Build(int mode, Vec3 camEuler = Vec3(15, 0, 0)) {
    world.SpawnWith<GameControl>("Control")->controlMode = mode;
    player = world.Spawn("Player");
    player->tag = "Player";
    GameObject* cam = world.Spawn("Camera");
    cam->transform().setEulerAngles(camEuler);
    camera = cam->AddComponent<PlayerCamera>();
  }
  void Settle() {
    VirtualInput::Layer(1).SetAxis("Mouse X", 0);
    VirtualInput::Layer(1).SetAxis("Mouse Y", 0);
    VirtualInput::Layer(2).SetAxis("Camera X", 0);
    VirtualInput::Layer(2).SetAxis("Camera Y", 0);
    world.RunSeconds(3);
  }
  Vec3 CameraPosition() const { return camera->transform().position(); }

  SceneTestContext world{0.02f};
  GameObject* player = nullptr;
  PlayerCamera* camera = nullptr;
};

// ---- Pitch ---------------------------------------------------------------------------------

struct PitchCase {
  const char* name;
  float cameraY;  // second layer's "Camera Y" per frame (touch): the pitch moves by -3 x this
  int frames;
  float pitch;     // wanted pitch afterwards, degrees
  float distance;  // settled distance: 2.5 + min(pitch / 30, 0)
};

class PlayerCameraPitchTest : public PlayerCameraTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PlayerCameraPitchTest, HoldsThePitchWithinItsLimitsAndComesCloserLookingUp) {
  const PitchCase& c = GetParam();
  Build(GameControl::Touch, Vec3(0.0f));
  world.Step(1);
  VirtualInput::Layer(2).SetAxis("Camera Y", c.cameraY);
  world.Step(c.frames);
  EXPECT_FLOAT_EQ(camera->wantedPitch(), c.pitch);
  Settle();
  EXPECT_FLOAT_EQ(camera->wantedPitch(), c.pitch);
  EXPECT_NEAR(camera->currentDistance(), c.distance, 1e-3f);
  EXPECT_NEAR(DeltaAngle(camera->transform().eulerAngles().x, c.pitch), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerCameraPitchTest,
                         ::testing::Values(PitchCase{"DownHeldAtUpperLimit", -10, 5, 60, 2.5f},
                                           PitchCase{"UpHeldAtLowerLimit", 10, 5, -40, 2.5f - 40.0f / 30.0f},
                                           PitchCase{"UpThirtyOneUnitCloser", 10, 1, -30, 1.5f},
                                           PitchCase{"DownKeepsTheBaseDistance", -5, 1, 15, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Look input per control mode -----------------------------------------------------------

struct LookCase {
  const char* name;
  int mode;
  int layer;           // virtual layer the input is given on
  const char* xAxis;   // yaw input
  const char* yAxis;   // pitch input
  float yawPerFrame;   // for an input of 2
  float pitchPerFrame;
};

class PlayerCameraLookTest : public PlayerCameraTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PlayerCameraLookTest, TurnsByTheInputOfItsModeAndFollowsTheTargetInAny) {
  const LookCase& c = GetParam();
  Build(c.mode, Vec3(10, 0, 0));
  world.Step(1);
  VirtualInput::Layer(c.layer).SetAxis(c.xAxis, 2);
  VirtualInput::Layer(c.layer).SetAxis(c.yAxis, 2);
  world.Step(4);
  EXPECT_FLOAT_EQ(camera->wantedYaw(), 4 * c.yawPerFrame);
  EXPECT_FLOAT_EQ(camera->wantedPitch(), 10 + 4 * c.pitchPerFrame);
  player->transform().setPosition(Vec3(20, 0, 0));
  Settle();
  // Whatever the view, the camera stays within its orbit (distance + the fixed 1.5 lift) of him.
  EXPECT_LT(Distance(CameraPosition(), Vec3(20, 0, 0)), 2.5f + 1.6f);
  EXPECT_NEAR(DeltaAngle(camera->transform().eulerAngles().y, 4 * c.yawPerFrame), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerCameraLookTest,
    ::testing::Values(LookCase{"KeyboardMouse", GameControl::Keyboard, 1, "Mouse X", "Mouse Y", 6, -6},
                      LookCase{"TouchCameraAxes", GameControl::Touch, 2, "Camera X", "Camera Y", 6, -6},
                      LookCase{"KeyboardIgnoresCameraAxes", GameControl::Keyboard, 2, "Camera X", "Camera Y", 0, 0},
                      LookCase{"TouchIgnoresMouse", GameControl::Touch, 1, "Mouse X", "Mouse Y", 0, 0},
                      LookCase{"OtherModeKeepsTheView", 3, 2, "Camera X", "Camera Y", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerCameraTest, TakesThePlayerObjectWhileItsTargetIsEmpty) {
  Build(GameControl::Touch);
  EXPECT_FALSE(camera->target);
  world.Step(1);
  EXPECT_EQ(camera->target.get(), &player->transform());
  GameObject* other = world.Spawn("Other");
  other->transform().setPosition(Vec3(0, 0, 50));
  camera->target = &other->transform();
  world.Step(2);
  EXPECT_EQ(camera->target.get(), &other->transform()) << "a set target is kept";
  Settle();
  EXPECT_GT(CameraPosition().z, 45.0f);
}

// ---- Line of sight -------------------------------------------------------------------------

struct SightCase {
  const char* name;
  LayerMask mask;
  Vec3 targetOffset;
  Vec3 camera;  // expected settled position
};

class PlayerCameraSightTest : public PlayerCameraTest, public ::testing::WithParamInterface<SightCase> {};

// A wall 0.2 m thick, its near face 1.4 m behind the look point. At pitch 15 the orbit line
// (back and up) meets it after 1.4 / cos 15 = 1.4494 m; unblocked it runs the full 2.5 m. The
// camera sits 1.5 up and 0.1 ahead of the line in its own frame: R(15°)·(0, 1.5, 0.1) =
// (0, 1.4230, 0.4848), and the line adds (0, 0.2588, -0.9659) per metre.
TEST_P(PlayerCameraSightTest, AWallOnTheMaskPullsTheCameraInFrontOfIt) {
  const SightCase& c = GetParam();
  Build(GameControl::Touch);
  GameObject* wall = world.Spawn("Wall");
  wall->layer = kWallLayer;
  wall->transform().setPosition(Vec3(0, 1.5f, -1.5f));
  wall->AddComponent<BoxCollider>()->size = Vec3(6, 3, 0.2f);
  camera->lineOfSightMask = c.mask;
  camera->targetOffset = c.targetOffset;
  Settle();
  EXPECT_NEAR(CameraPosition().x, c.camera.x, 2e-3f);
  EXPECT_NEAR(CameraPosition().y, c.camera.y, 2e-3f);
  EXPECT_NEAR(CameraPosition().z, c.camera.z, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerCameraSightTest,
    ::testing::Values(SightCase{"WallOnTheMask", LayerMask{1 << kWallLayer}, Vec3(0.0f), Vec3(0, 1.7981f, -0.9152f)},
                      SightCase{"NothingBlocksWithMaskZero", LayerMask{0}, Vec3(0.0f), Vec3(0, 2.0701f, -1.9300f)},
                      SightCase{"WallNotOnTheMask", LayerMask{1 << 8}, Vec3(0.0f), Vec3(0, 2.0701f, -1.9300f)},
                      SightCase{"SideShiftAtOnce", LayerMask{1 << kWallLayer}, Vec3(0.5f, 0, 0), Vec3(0.5f, 1.7981f, -0.9152f)},
                      SightCase{"RaisedLookPoint", LayerMask{1 << kWallLayer}, Vec3(0, 1, 0), Vec3(0, 2.7981f, -0.9152f)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
