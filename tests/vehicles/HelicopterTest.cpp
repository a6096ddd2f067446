// The helicopter's flight model against its rules: the rotor spins up by a fixed step per frame
// and the machine only lifts once it passes the threshold; the climb follows the up/down input;
// no input hangs still; the engine off spins down and lets it fall; the sound eases to its pitch;
// the project's yaw keys and the gamepad's right stick turn it without the on-screen stick.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneTestContext.h"
#include "tests/ui/UiTestKit.h"
#include "ui/GameplayUIHandler.h"
#include "vehicles/HeliAudioManager.h"
#include "vehicles/HeliControls.h"
#include "vehicles/Movement.h"
#include "vehicles/Rotator.h"

namespace cape::test {
namespace {

class HelicopterTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameObject* ground = world.Spawn("Roof");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);

    heli = world.Spawn("Helicopter");
    heli->transform().setPosition(Vec3(0, 0.01f, 0));
    auto* box = heli->AddComponent<BoxCollider>();
    box->size = Vec3(2, 1.6f, 5);
    box->center = Vec3(0, 0.8f, 0);
    body = heli->AddComponent<Rigidbody>();
    body->mass = 1500;
    heli->AddComponent<AudioSource>();
    rotor = heli->AddComponent<Rotator>();
    GameObject* blade = world.Spawn("Rotor", heli);
    rotor->fans.push_back(FanSettings{Ref<Transform>(&blade->transform()), Vec3(0, 1, 0)});
    audio = heli->AddComponent<HeliAudioManager>();
    audio->onPitch = 1;
    audio->movingPitch = 1.4f;
    audio->offPitch = 0.2f;
    audio->pitchSmoothness = 0.3f;
    audio->audioClip = SynthClip("rotor_loop");
    move = heli->AddComponent<Movement>();
    move->upDownSpeed = 5;
    move->upDownSmoothness = 0.3f;
    move->movementSpeed = 12;
    move->movementSmoothness = 0.8f;
    move->fanRotationSpeed = 30;
    move->moveOnPercentage = 0.8f;
    controls = heli->AddComponent<HeliControls>();
    blade_ = blade;
    world.Step(10);  // settle on the roof
  }
  void SetAxis(const char* name, float v) { Input::Current().SetAxisOverride(name, v); }
  float Height() const { return heli->transform().position().y; }
  int FramesUntilFlying(int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
      world.Step();
      if (move->flying()) return i;
    }
    return -1;
  }

  SceneTestContext world{0.02f};
  GameObject* heli = nullptr;
  GameObject* blade_ = nullptr;
  Rigidbody* body = nullptr;
  Rotator* rotor = nullptr;
  HeliAudioManager* audio = nullptr;
  Movement* move = nullptr;
  HeliControls* controls = nullptr;
};

TEST_F(HelicopterTest, RotorSpinsUpByAFifthPerFrameBeforeItLifts) {
  SetAxis("UpDown", 1);
  EXPECT_FLOAT_EQ(rotor->currentRotationSpeed, 0);  // parked: the engine is off
  controls->engineEnabled = true;
  const float y0 = Height();
  world.Step(50);
  // 0.2 per frame, whatever the frame time; the controls hand the switch over within a frame.
  EXPECT_GE(rotor->currentRotationSpeed, 9.79f);
  EXPECT_LE(rotor->currentRotationSpeed, 10.01f);
  EXPECT_FALSE(move->flying());
  EXPECT_NEAR(Height(), y0, 0.02f);  // still sitting under gravity despite the climb input
  // Threshold 30 x 0.8 = 24: reached after 120 steps of 0.2 in all, flight on the next frame or so.
  const int more = FramesUntilFlying();
  EXPECT_GE(50 + more, 120);
  EXPECT_LE(50 + more, 123);
  EXPECT_GT(rotor->currentRotationSpeed, 24);
  // The rotor blade turned about its axis.
  EXPECT_GT(Angle(blade_->transform().localRotation(), Quat(1, 0, 0, 0)), 1.0f);
}

TEST_F(HelicopterTest, UpDownClimbsAndNoInputHovers) {
  controls->engineEnabled = true;
  ASSERT_GT(FramesUntilFlying(), 0);
  SetAxis("UpDown", 1);
  const float y0 = Height();
  world.RunSeconds(2);
  // Smoothed towards 5 m/s with 0.3 s of smoothing: well over 6 m in 2 s, under the 10 m cap.
  EXPECT_GT(Height() - y0, 6);
  EXPECT_LT(Height() - y0, 10);
  SetAxis("UpDown", 0);
  world.RunSeconds(2);  // the smoothed climb dies away
  const float y1 = Height();
  world.RunSeconds(2);
  EXPECT_NEAR(Height(), y1, 0.05f);
  EXPECT_LT(Magnitude(body->velocity()), 0.05f);
  EXPECT_NEAR(audio->pitch(), audio->onPitch, 0.05f);
  EXPECT_NEAR(ToEuler(heli->transform().rotation()).x, 0, 0.01f);
}

TEST_F(HelicopterTest, ForwardInputMovesAlongItsHeadingAndTiltsTheBody) {
  GameObject* shown = world.Spawn("Body", heli);
  move->bodyTransform = &shown->transform();
  controls->engineEnabled = true;
  ASSERT_GT(FramesUntilFlying(), 0);
  SetAxis("Vertical", 1);
  world.RunSeconds(3);
  EXPECT_GT(heli->transform().position().z, 15);  // forward is +Z
  EXPECT_NEAR(heli->transform().position().x, 0, 0.1f);
  EXPECT_GT(ToEuler(shown->transform().localRotation()).x, 20);  // nose down towards 30 degrees
  EXPECT_NEAR(audio->pitch(), audio->movingPitch, 0.1f);
}

// The on-screen yaw stick pushed right turns the nose to the right (clockwise seen from above).
TEST_F(HelicopterTest, TheYawStickTurnsTheWayItIsPushed) {
  GameObject* canvas = MakeCanvas(world);
  auto* stick = MakeBox(world, canvas, "Yaw", 800, 150, 200)->AddComponent<Joystick>();
  auto* hud = world.SpawnWith<GameplayUIHandler>("HUD");
  hud->rotateYJoystick = stick;
  // Controls that start with the HUD there (they look it up once, at their start).
  controls->set_enabled(false);
  controls = heli->AddComponent<HeliControls>();
  world.Step();
  controls->engineEnabled = true;
  ASSERT_GT(FramesUntilFlying(), 0);
  for (float push : {60.0f, -60.0f}) {
    SCOPED_TRACE(push > 0 ? "right" : "left");
    const Vec3 right = heli->transform().right();
    EventSystem& es = EventSystem::Current();
    es.PointerDown(0, {800, 150});
    es.PointerMove(0, Vec2(800 + push, 150));
    world.RunSeconds(1);
    es.PointerUp(0, Vec2(800 + push, 150));
    const float towardRight = Dot(heli->transform().forward(), right);
    if (push > 0) EXPECT_GT(towardRight, 0.02f);
    else EXPECT_LT(towardRight, -0.02f);
    world.RunSeconds(2);  // the turn dies away
  }
}

// Hovering without input holds still even when something shoves the machine: the velocity is
// cleared every frame.
TEST_F(HelicopterTest, AHoverWithoutInputHoldsItsPlaceAfterAShove) {
  controls->engineEnabled = true;
  ASSERT_GT(FramesUntilFlying(), 0);
  world.RunSeconds(1);
  const Vec3 at = heli->transform().position();
  body->setVelocity(Vec3(6, 0, 0));
  world.RunSeconds(0.5f);
  EXPECT_LT(Distance(heli->transform().position(), at), 0.15f);
  EXPECT_LT(Magnitude(body->velocity()), 0.05f);
}

// The rotor steps up to its speed and no further when the speed is a whole number of steps,
// and back down to rest.
TEST_F(HelicopterTest, TheRotorStopsAtItsSpeedAndAtRest) {
  Rotator* r = world.SpawnWith<Rotator>("Fan");
  for (int i = 0; i < 5; ++i) r->Rotate(true, 0.4f);
  EXPECT_FLOAT_EQ(r->currentRotationSpeed, 0.4f);
  for (int i = 0; i < 5; ++i) r->Rotate(false, 0.4f);
  EXPECT_NEAR(r->currentRotationSpeed, 0, 1e-6f);
}

// Without the player's controls (a scripted flight), SetInputs flies the machine: each input
// moves it its own way.
struct ScriptedInput {
  const char* name;
  float v, h, ud;
  Vec3 way;
};
class HeliScriptedInputTest : public HelicopterTest, public ::testing::WithParamInterface<ScriptedInput> {};

TEST_P(HeliScriptedInputTest, SetInputsFliesEachInputItsOwnWay) {
  const ScriptedInput& c = GetParam();
  controls->set_enabled(false);
  int frames = 0;
  while (!move->flying() && frames++ < 400) {
    move->SetInputs(0, 0, 0, true, 0);
    world.Step();
  }
  ASSERT_TRUE(move->flying());
  const Vec3 from = heli->transform().position();
  for (int i = 0; i < 100; ++i) {
    move->SetInputs(c.v, c.h, c.ud, true, 0);
    world.Step();
  }
  const Vec3 moved = heli->transform().position() - from;
  EXPECT_GT(Dot(moved, c.way), 2.0f);
  EXPECT_LT(Magnitude(moved - c.way * Dot(moved, c.way)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HeliScriptedInputTest,
                         ::testing::Values(ScriptedInput{"Forward", 1, 0, 0, {0, 0, 1}}, ScriptedInput{"Sideways", 0, 1, 0, {1, 0, 0}},
                                           ScriptedInput{"Up", 0, 0, 1, {0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelicopterTest, EngineOffKeepsFlyingAboveTheThresholdThenFalls) {
  controls->engineEnabled = true;
  ASSERT_GT(FramesUntilFlying(), 0);
  SetAxis("UpDown", 1);
  world.RunSeconds(3);
  SetAxis("UpDown", 0);
  world.RunSeconds(2);
  const float top = Height();
  controls->engineEnabled = false;
  world.Step(10);  // the rotor loses 2 of its ~30: still flying
  EXPECT_TRUE(move->flying());
  int frames = 0;
  while (move->flying() && frames < 200) {
    world.Step();
    ++frames;
  }
  EXPECT_FALSE(move->flying());
  EXPECT_GE(frames + 10, 25);  // (30 - 24) / 0.2 frames of spin-down in all, give or take
  world.RunSeconds(1);
  EXPECT_LT(Height(), top - 2);  // under gravity now
  EXPECT_LT(body->velocity().y, -3);
}


// The yaw without the on-screen stick, through the project's own bindings and axes: Q turns
// left, E right, the right stick (gamepad axis 3) the way it is pushed, and a push inside its
// dead zone not at all.
struct YawCase {
  const char* name;
  const char* key;  // held, or nullptr
  float stick;      // right stick's x
  int turn;         // +1 right, -1 left, 0 none
};
void PrintTo(const YawCase& c, std::ostream* os) { *os << c.name; }

class HelicopterYawTest : public HelicopterTest, public ::testing::WithParamInterface<YawCase> {};

TEST_P(HelicopterYawTest, KeysAndRightStickTurnIt) {
  const YawCase& c = GetParam();
  world.UseAssets(CAPE_SOURCE_DIR "/assets");
  controls->engineEnabled = true;
  ASSERT_GT(FramesUntilFlying(), 0);
  Input& input = Input::Current();
  if (c.key) input.QueueKey(c.key, true);
  input.SetGamepadAxis(3, c.stick);
  world.RunSeconds(2);
  float heading = ToEuler(heli->transform().rotation()).y;
  if (heading > 180) heading -= 360;
  // At full input the yaw rate eases towards 10 x 0.02 rad/s (11.5 degrees a second).
  if (c.turn == 0) {
    EXPECT_NEAR(heading, 0, 0.01f);
  } else {
    EXPECT_GT(heading * static_cast<float>(c.turn), 5);
    EXPECT_LT(heading * static_cast<float>(c.turn), 23);
  }
  EXPECT_NEAR(ToEuler(heli->transform().rotation()).x, 0, 0.01f);  // a level turn
}

INSTANTIATE_TEST_SUITE_P(Inputs, HelicopterYawTest,
                         ::testing::Values(YawCase{"KeyE", "E", 0, 1}, YawCase{"KeyQ", "Q", 0, -1},
                                           YawCase{"StickRight", nullptr, 1, 1}, YawCase{"StickLeft", nullptr, -0.8f, -1},
                                           YawCase{"StickInDeadZone", nullptr, 0.1f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
