// The orbit camera's start from its authored rotation, and the sway's bounds under large look
// input.
#include <gtest/gtest.h>

#include "platform/input/GameControl.h"
#include "platform/input/VirtualInput.h"
#include "player/PlayerCamera.h"
#include "tests/support/DumpedFields.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

struct OrbitWorld {
  explicit OrbitWorld(Vec3 cameraEuler) {
    world.SpawnWith<GameControl>("Control")->controlMode = GameControl::Touch;
    GameObject* player = world.Spawn("Player");
    player->tag = "Player";
    GameObject* cam = world.Spawn("Camera");
    cam->transform().setEulerAngles(cameraEuler);
    camera = cam->AddComponent<PlayerCamera>();
  }
  Json State(const std::string& key) const { return DumpedField(camera->gameObject(), "PlayerCamera", key); }
  SceneTestContext world{0.02f};
  PlayerCamera* camera = nullptr;
};

// Euler angles read back in 0..360: an authored look up of -10 reads 350 and must start as -10,
// not be clamped to the lower limit's far side.
TEST(PlayerCameraStart, TheAuthoredPitchStartsFoldedIntoPlusMinus180) {
  struct Row {
    float authored, pitch;
  };
  for (const Row& r : {Row{-10, -10}, Row{-40, -40}, Row{30, 30}, Row{0, 0}}) {
    OrbitWorld w(Vec3(r.authored, 20, 0));
    w.world.Step();
    EXPECT_NEAR(w.camera->wantedPitch(), r.pitch, 1e-3f) << "authored " << r.authored;
    EXPECT_NEAR(w.camera->wantedYaw(), 20, 1e-3f);
  }
}

// However hard the look input pushes, the look point sways at most 0.4 sideways and 0.2 up or
// down from the framing offset.
TEST(PlayerCameraSway, StaysWithinItsBoundsUnderLargeInput) {
  for (float push : {50.0f, -50.0f}) {
    OrbitWorld w(Vec3(0.0f));
    w.camera->targetOffset = Vec3(0, 1, 0);
    // The view stands still (no sensitivity), so the sideways sway keeps one direction.
    w.camera->xSpeed = w.camera->ySpeed = 0;
    VirtualInput::Layer(2).SetAxis("Camera X", push);
    VirtualInput::Layer(2).SetAxis("Camera Y", push);
    w.world.Step(100);
    const Json offset = w.State("targetPos");
    ASSERT_TRUE(offset.is_array()) << offset.dump();
    const float x = offset[0], y = offset[1], z = offset[2];
    EXPECT_NEAR(std::sqrt(x * x + z * z), 0.4f, 0.01f) << "push " << push;
    EXPECT_NEAR(y, push > 0 ? 0.8f : 1.2f, 0.01f) << "push " << push;
    VirtualInput::Layer(2).SetAxis("Camera X", 0);
    VirtualInput::Layer(2).SetAxis("Camera Y", 0);
  }
}

}  // namespace
}  // namespace cape::test
