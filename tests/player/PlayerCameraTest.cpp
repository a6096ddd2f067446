// The orbit camera against a small fixture: pitch limits and the distance they bring, look input
// per control mode, the fallback to the "Player" object, the line of sight against a wall, and
// a camera that never ends inside a building.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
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
  LookSettings look{};  // the player's settings
};

class PlayerCameraLookTest : public PlayerCameraTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PlayerCameraLookTest, TurnsByTheInputOfItsModeAndFollowsTheTargetInAny) {
  const LookCase& c = GetParam();
  Build(c.mode, Vec3(10, 0, 0));
  Input::Current().look = c.look;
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
                      LookCase{"OtherModeKeepsTheView", 3, 2, "Camera X", "Camera Y", 0, 0},
                      LookCase{"TouchAtHalfSpeedInverted", GameControl::Touch, 2, "Camera X", "Camera Y", 3, 3,
                               LookSettings{1, 1, 0.5f, false, false, true}}),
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
  bool blocked;  // the wall is on the mask
};

class PlayerCameraSightTest : public PlayerCameraTest, public ::testing::WithParamInterface<SightCase> {};

// A wall 0.2 m thick, its near face 1.4 m behind the look point. At pitch 15 the camera's lift in
// its own frame, R(15°)·(x, 1.5, 0.1) = (x, 1.4230, 0.4848), is taken first; from there the orbit
// line runs back and up by (0, 0.2588, -0.9659) per metre. Unblocked it runs the full 2.5 m; with
// the wall on the mask the camera's near-plane sphere stops touching the wall's face.
TEST_P(PlayerCameraSightTest, AWallOnTheMaskStopsTheCameraSphereAtItsFace) {
  const SightCase& c = GetParam();
  Build(GameControl::Touch);
  GameObject* wall = world.Spawn("Wall");
  wall->layer = kWallLayer;
  wall->transform().setPosition(Vec3(0, 1.5f, -1.5f));
  wall->AddComponent<BoxCollider>()->size = Vec3(6, 3, 0.2f);
  camera->lineOfSightMask = c.mask;
  camera->targetOffset = c.targetOffset;
  Settle();
  const Vec3 pivot = Vec3(c.targetOffset.x, 1.4230f + c.targetOffset.y, 0.4848f);
  const Vec3 dir(0, 0.2588f, -0.9659f);
  const float radius = camera->NearPlaneRadius();
  const float along = c.blocked ? (pivot.z - (-1.4f + radius)) / 0.9659f : 2.5f;
  const Vec3 want = pivot + dir * along;
  EXPECT_NEAR(CameraPosition().x, want.x, 2e-3f);
  EXPECT_NEAR(CameraPosition().y, want.y, 2e-3f);
  EXPECT_NEAR(CameraPosition().z, want.z, 2e-3f);
  EXPECT_FALSE(Physics::CheckSphere(CameraPosition(), radius * 0.99f, LayerMask{1 << kWallLayer}) && c.blocked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerCameraSightTest,
    ::testing::Values(SightCase{"WallOnTheMask", LayerMask{1 << kWallLayer}, Vec3(0.0f), true},
                      SightCase{"NothingBlocksWithMaskZero", LayerMask{0}, Vec3(0.0f), false},
                      SightCase{"WallNotOnTheMask", LayerMask{1 << 8}, Vec3(0.0f), false},
                      SightCase{"SideShiftAtOnce", LayerMask{1 << kWallLayer}, Vec3(0.5f, 0, 0), true},
                      SightCase{"RaisedLookPoint", LayerMask{1 << kWallLayer}, Vec3(0, 1, 0), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerCameraTest, TheNearPlaneSphereHoldsTheNearPlaneCorners) {
  Build(GameControl::Touch);
  // The corners of a near plane 0.3 m ahead, 60 degrees high, 16:9: sqrt(0.3² + 0.1732² (1 + (16/9)²)).
  EXPECT_NEAR(camera->NearPlaneRadius(), 0.4635f, 1e-3f) << "0.3 m, 60 degrees, 16:9 without a Camera";
  Camera* cam = camera->gameObject().AddComponent<Camera>();
  cam->nearClipPlane = 0.1f;
  cam->fieldOfView = 90;
  const float a = cam->aspect();
  EXPECT_NEAR(camera->NearPlaneRadius(), std::sqrt(0.01f + 0.01f * (1 + a * a)), 1e-4f);
}

// With his back to a wall and the view turned up, the lift carried the camera through the wall
// it had just been stopped by (the black picture). The camera stays in front of the wall, and
// when the wall goes away it comes back out over a few frames, not in one jump.
TEST_F(PlayerCameraTest, LookingUpWithTheBackToAWallKeepsTheCameraOutAndItReturnsSmoothly) {
  Build(GameControl::Touch, Vec3(0.0f));
  GameObject* wall = world.Spawn("Wall");
  wall->layer = kWallLayer;
  wall->transform().setPosition(Vec3(0, 5, -5.4f));  // near face 0.4 m behind the look point
  auto* box = wall->AddComponent<BoxCollider>();
  box->size = Vec3(10, 10, 10);
  camera->lineOfSightMask = LayerMask{1 << kWallLayer};
  world.Step(1);
  VirtualInput::Layer(2).SetAxis("Camera Y", 1);  // up by 3 degrees a frame
  for (int f = 0; f < 40; ++f) {
    world.Step(1);
    EXPECT_GT(CameraPosition().z, -0.4f) << "frame " << f << ": the camera is inside the wall";
    EXPECT_FALSE(Physics::CheckSphere(CameraPosition(), 0.01f, camera->lineOfSightMask)) << f;
  }
  Settle();
  const float inFront = CameraPosition().z;
  wall->SetActive(false);
  world.Step(1);
  const float firstStep = CameraPosition().z - inFront;
  world.RunSeconds(2);
  const float full = CameraPosition().z - inFront;
  EXPECT_LT(full, -1.0f) << "the camera goes back out once the wall is gone";
  EXPECT_GT(firstStep, full * 0.2f) << "and it does so smoothly: " << firstStep << " of " << full << " in the first frame";
}

// A street of buildings and 1,000 random drags of the view beside them: in no frame is the
// camera inside a building or the ground, and where there is room its whole near plane is out.
TEST_F(PlayerCameraTest, ThousandRandomDragsBesideBuildingsNeverEndInsideACollider) {
  Build(GameControl::Touch, Vec3(10, 0, 0));
  constexpr int kGround = 11;
  auto addBox = [&](const char* name, Vec3 at, Vec3 size, int layer) {
    GameObject* b = world.Spawn(name);
    b->layer = layer;
    b->transform().setPosition(at);
    b->AddComponent<BoxCollider>()->size = size;
  };
  addBox("Ground", Vec3(0, -0.5f, 0), Vec3(80, 1, 80), kGround);
  addBox("Left", Vec3(-6.4f, 10, 0), Vec3(12, 20, 12), kWallLayer);     // face 0.4 m to the left
  addBox("Behind", Vec3(0, 6, -6.5f), Vec3(4, 12, 12), kWallLayer);     // face 0.5 m behind
  addBox("Right", Vec3(5.2f, 3, 3), Vec3(4, 6, 4), kWallLayer);         // a low block ahead right
  addBox("Overhang", Vec3(0, 2.6f, -1), Vec3(6, 0.4f, 3), kWallLayer);  // a canopy over the head
  camera->lineOfSightMask = LayerMask{(1 << kWallLayer) | (1 << kGround)};
  player->transform().setPosition(Vec3(0, 0.0f, 0));
  world.Step(1);

  std::uint32_t seed = 12345;
  auto random = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  int inside = 0, frames = 0;
  for (int drag = 0; drag < 1000; ++drag) {
    // A drag: a few frames of one speed, as a finger sweeps (up to 60 degrees a frame of yaw).
    const float cx = random(-20, 20), cy = random(-8, 8);
    const int length = 1 + static_cast<int>(random(0, 4));
    VirtualInput::Layer(2).SetAxis("Camera X", cx);
    VirtualInput::Layer(2).SetAxis("Camera Y", cy);
    for (int f = 0; f < length; ++f, ++frames) {
      world.Step(1);
      if (Physics::CheckSphere(CameraPosition(), 0.01f, camera->lineOfSightMask)) ++inside;
    }
  }
  EXPECT_EQ(inside, 0) << "of " << frames << " frames";
}

}  // namespace
}  // namespace cape::test
