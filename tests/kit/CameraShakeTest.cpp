// The camera shake: jolts the main camera within its amplitude while it lasts, fades with
// distance, and leaves no trace - neither on a still camera nor on a controller that eases the
// camera from where it is.
#include "platform/kit/effects/CameraShake.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

// Eases the camera towards a goal from its current place every LateUpdate, as an orbit camera does.
class EasingCamera : public Component {
  CAPE_COMPONENT(EasingCamera)
public:
  Vec3 goal{0, 0, 10};
  void LateUpdate() override {
    transform().setPosition(transform().position() + (goal - transform().position()) * 0.1f);
  }
};
CAPE_REGISTER(EasingCamera) {}

class CameraShakeTest : public ::testing::Test {
protected:
  Transform& MainCamera(bool easing = false) {
    GameObject* cam = world.Spawn("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    if (easing) cam->AddComponent<EasingCamera>();
    return cam->transform();
  }
  CameraShake* Shake(Vec3 at) {
    GameObject* o = world.Spawn("Explosion");
    o->transform().setPosition(at);
    return o->AddComponent<CameraShake>();
  }
  SceneTestContext world{0.02f};
};

TEST_F(CameraShakeTest, JoltsTheCameraWithinItsAmplitudeAndPutsItBack) {
  Transform& cam = MainCamera();
  CameraShake* shake = Shake({0, 0, 5});
  float largest = 0;
  for (int i = 0; i < 20; ++i) {
    world.Step();
    const float d = Magnitude(cam.position());
    EXPECT_LE(d, shake->amplitude + 1e-4f);
    EXPECT_NEAR(Distance(cam.position(), shake->offset()), 0, 1e-5);
    largest = std::max(largest, d);
  }
  EXPECT_GT(largest, 0.1f);
  world.RunSeconds(1);
  EXPECT_FALSE(shake->shaking());
  EXPECT_EQ(cam.position(), Vec3(0.0f));

  // Far away: nothing.
  Shake({0, 0, 60});
  world.Step(5);
  EXPECT_EQ(cam.position(), Vec3(0.0f));
}

TEST_F(CameraShakeTest, AnEasingControllerKeepsItsPathUnderTheShake) {
  // Eased from the origin by a tenth per frame, the camera is at goal·(1 - 0.9^n) after n
  // frames; shaken, it is there plus this frame's jolt, and the jolts never feed the easing.
  Transform& cam = MainCamera(true);
  world.Step(5);
  CameraShake* shake = Shake({0, 0, 3});
  for (int n = 6; n <= 40; ++n) {
    world.Step();
    const Vec3 eased(0, 0, 10 * (1 - std::pow(0.9f, static_cast<float>(n))));
    ASSERT_NEAR(Distance(cam.position() - shake->offset(), eased), 0, 1e-4) << "frame " << n;
  }
}

}  // namespace
}  // namespace cape::test
