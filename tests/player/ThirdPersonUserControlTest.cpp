// The player's locomotion input: the jump latch between physics steps, the jump source per
// control mode, sprint overriding the stick unless a weapon is held, camera-relative moves.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "player/ThirdPersonUserControl.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

// Builds a one-player scene and drives it through the input layer, then reads the outcome at three
// points: the control's own fields (m_Jump, h, v, m_Move), the character's state and jump count,
// and the body's position or velocity. Input goes in through virtual layer 1 for buttons, layer 2
// for the stick, or the engine's Input for keys and axes, and takes effect once the world is
// stepped. Build has to run first in each test, because the three component pointers are null
// until then and Position() dereferences one of them.
class ThirdPersonUserControlTest : public ::testing::Test {
protected:
  // A player on flat ground; the main camera (a plain tagged object) at `camEuler`.
  void Build(int mode, bool withCamera = true, Vec3 camEuler = Vec3(30, 90, 0)) {
    world.SpawnWith<GameControl>("Control")->controlMode = mode;
    GameObject* ground = world.Spawn("Ground");
    // The box is 1 thick and centred at -0.5, so its top face lies at y = 0, level with the
    // player's origin.
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    if (withCamera) {
      GameObject* cam = world.Spawn("Camera");
      cam->tag = "MainCamera";
      cam->transform().setEulerAngles(camEuler);
    }
    GameObject* p = world.Spawn("Player");
    auto* capsule = p->AddComponent<CapsuleCollider>();
    // Half the height of 1.8 is 0.9, so this centre puts the soles at the object's origin,
    // standing on the ground from the start.
    capsule->center = Vec3(0, 0.9f, 0);
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->friction = 0;
    p->AddComponent<Rigidbody>()->mass = 70;
    animator = p->AddComponent<Animator>();
    animator->controller =
        AnimatorControllerRef{AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json")};
    character = p->AddComponent<ThirdPersonCharacter>();
    control = p->AddComponent<ThirdPersonUserControl>();
    // Lets the components start and the body settle, so tests begin with a grounded character and
    // start-up log lines already written.
    world.Step(5);
  }
  VirtualInput& First() { return VirtualInput::Layer(1); }
  VirtualInput& Second() { return VirtualInput::Layer(2); }
  Vec3 Position() const { return character->transform().position(); }

  // Frames of 0.02 s: Step(50) is one second.
  SceneTestContext world{0.02f};
  Animator* animator = nullptr;
  ThirdPersonCharacter* character = nullptr;
  ThirdPersonUserControl* control = nullptr;
};

// ---- The jump latch ------------------------------------------------------------------------

TEST_F(ThirdPersonUserControlTest, PressesBetweenTwoPhysicsStepsGiveExactlyOneJump) {
  Build(GameControl::Touch);
  ASSERT_TRUE(character->isGrounded());
  // Four frames of 4 ms: no physics step runs during the two presses.
  PhysicsWorld& physics = PhysicsWorld::Current();
  // The four short frames add up to 0.016 s, less than one 0.02 s physics step. The count is
  // compared again afterwards, so a change in step length fails there instead of quietly testing
  // something else.
  const std::uint64_t stepsBefore = physics.stepCount();
  First().SetButtonDown("Jump");
  world.engine.Frame(0.004f);
  // The release makes the next SetButtonDown a new press. It must not clear the latch either:
  // m_Jump is still expected to be true after the final release.
  First().SetButtonUp("Jump");
  world.engine.Frame(0.004f);
  First().SetButtonDown("Jump");
  world.engine.Frame(0.004f);
  First().SetButtonUp("Jump");
  world.engine.Frame(0.004f);
  ASSERT_EQ(physics.stepCount(), stepsBefore);
  EXPECT_EQ(character->jumpCount(), 0) << "no physics step yet";
  EXPECT_TRUE(control->m_Jump) << "latched until the next step";

  world.Step(1);
  EXPECT_EQ(character->jumpCount(), 1);
  EXPECT_FALSE(control->m_Jump);
  // 1.2 s is enough to land again, so an unchanged count shows that the second press was not kept
  // back for a later jump.
  world.Step(60);
  EXPECT_EQ(character->jumpCount(), 1);
  EXPECT_TRUE(character->isGrounded());
}

TEST_F(ThirdPersonUserControlTest, APressInAFrameWithSeveralStepsJumpsOnce) {
  Build(GameControl::Touch);
  First().SetButtonDown("Jump");
  world.engine.Frame(0.1f);  // five steps; the press is latched by Update after them
  EXPECT_EQ(character->jumpCount(), 0);
  EXPECT_TRUE(control->m_Jump);
  // The latch left by the previous frame is spent by this frame's steps: five of them give one
  // jump between them and carry the body upwards.
  world.engine.Frame(0.1f);
  EXPECT_EQ(character->jumpCount(), 1);
  EXPECT_GT(Position().y, 0.3f);
}

// One input source pressed under one control mode, with the number of jumps that should follow.
struct JumpSourceCase {
  const char* name;
  int mode;
  bool keyboardSpace;  // true: the Space key (engine "Jump"); false: the virtual "Jump" button
  int jumps;
};

class ThirdPersonUserControlJumpSourceTest : public ThirdPersonUserControlTest,
                                             public ::testing::WithParamInterface<JumpSourceCase> {};

TEST_P(ThirdPersonUserControlJumpSourceTest, TakesTheJumpOfItsControlMode) {
  const JumpSourceCase& c = GetParam();
  Build(c.mode);
  // A key that could not be queued fails here, so the rows expecting no jump cannot pass for lack
  // of input. The else belongs to the outer if, since gtest's assertion macros shield their inner
  // one.
  if (c.keyboardSpace) ASSERT_TRUE(Input::Current().QueueKey("Space", true));
  else First().SetButtonDown("Jump");
  // More than one frame is needed, because Update latches the press and only a later physics step
  // acts on it.
  world.Step(3);
  EXPECT_EQ(character->jumpCount(), c.jumps);
}

// Pairs each mode with both sources; mode 3 accepts neither. The names become part of gtest test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ThirdPersonUserControlJumpSourceTest,
                         ::testing::Values(JumpSourceCase{"TouchVirtual", GameControl::Touch, false, 1},
                                           JumpSourceCase{"TouchKeyboard", GameControl::Touch, true, 0},
                                           JumpSourceCase{"KeyboardKeyboard", GameControl::Keyboard, true, 1},
                                           JumpSourceCase{"KeyboardVirtual", GameControl::Keyboard, false, 0},
                                           JumpSourceCase{"OtherModeVirtual", 3, false, 0},
                                           JumpSourceCase{"OtherModeKeyboard", 3, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Move requests -------------------------------------------------------------------------

struct MoveCase {
  const char* name;
  // The "Sprint" button on the first layer, and the animator's "isHoldingWeapon" flag.
  bool sprint, weapon;
  float stickH, stickV;  // second layer's "HorizontalJoystick", "VerticalJoystick"
  bool sprinting;
  // The input the control should settle on, which differs from the stick while sprinting: stick
  // (1, -1) becomes h = 0, v = 1.
  float h, v;
  Vec3 move;  // camera at yaw 90, pitched 30: forward (1, 0, 0), right (0, 0, -1)
};

class ThirdPersonUserControlMoveTest : public ThirdPersonUserControlTest,
                                       public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ThirdPersonUserControlMoveTest, MovesRelativeToTheFlattenedCamera) {
  const MoveCase& c = GetParam();
  Build(GameControl::Touch);
  animator->SetBool("isHoldingWeapon", c.weapon);
  if (c.sprint) First().SetButtonDown("Sprint");
  Second().SetAxis("HorizontalJoystick", c.stickH);
  Second().SetAxis("VerticalJoystick", c.stickV);
  // Half a second, so the body travels far enough for its direction to be judged.
  world.Step(25);
  EXPECT_EQ(control->isSprinting, c.sprinting);
  EXPECT_FLOAT_EQ(control->h, c.h);
  EXPECT_FLOAT_EQ(control->v, c.v);
  // Pitched 30 degrees down, the raw forward would be about (0.87, -0.5, 0). Expecting x = 1 and y
  // = 0 checks that it is flattened and then brought back to unit length.
  EXPECT_NEAR(control->m_CamForward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(control->m_CamForward.y, 0.0f, 1e-6f);
  EXPECT_NEAR(Distance(control->m_Move, c.move), 0.0f, 1e-5f);
  EXPECT_EQ(animator->GetBool("isSprinting"), c.sprinting);
  // The body went the way of the request.
  const Vec3 p = Position();
  // At least 0.9 of the ground distance must lie along the request, which allows about 26 degrees
  // of error. The strict comparison also fails for a body that never moved, as 0 > 0 is false.
  EXPECT_GT(Dot(Vec3(p.x, 0, p.z), Normalized(c.move)), 0.9f * Magnitude(Vec3(p.x, 0, p.z)));
}

// Moves are v x forward + h x right. With both axes at 1 that is (1, 0, 0) + (0, 0, -1) = (1, 0,
// -1), about 1.41 long, so the request itself is not cut to unit length.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThirdPersonUserControlMoveTest,
    ::testing::Values(MoveCase{"SprintIgnoresTheStick", true, false, 1, -1, true, 0, 1, Vec3(1, 0, 0)},
                      MoveCase{"SprintWithAWeaponReadsTheStick", true, true, 1, 0, false, 1, 0, Vec3(0, 0, -1)},
                      MoveCase{"StickForward", false, false, 0, 1, false, 0, 1, Vec3(1, 0, 0)},
                      MoveCase{"BothAxesNotClamped", false, false, 1, 1, false, 1, 1, Vec3(1, 0, -1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThirdPersonUserControlTest, SprintRunsAtTheSprintSpeed) {
  Build(GameControl::Touch);
  First().SetButtonDown("Sprint");
  world.Step(50);
  const Vec3 v = character->GetComponent<Rigidbody>()->velocity();
  // A base speed of 5 times the sprint factor 1.6 gives 8 m/s, along +x because the default camera
  // has a yaw of 90.
  EXPECT_NEAR(v.x, 5.0f * 1.6f, 1e-3f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
}

TEST_F(ThirdPersonUserControlTest, KeyboardModeReadsTheEngineAxesAndTheCrouchBinding) {
  world.UseAssets(CAPE_SOURCE_DIR "/assets");  // the game's own bindings: Crouch on C
  Build(GameControl::Keyboard);
  Input::Current().SetAxisOverride("Horizontal", -1);
  Second().SetAxis("VerticalJoystick", 1);  // not read in keyboard mode
  ASSERT_TRUE(Input::Current().QueueKey("C", true));
  world.Step(5);
  EXPECT_FLOAT_EQ(control->h, -1);
  EXPECT_FLOAT_EQ(control->v, 0);
  // h = -1 times the camera's right (0, 0, -1) gives (0, 0, 1); a stick value leaking in would add
  // an x part.
  EXPECT_NEAR(Distance(control->m_Move, Vec3(0, 0, 1)), 0.0f, 1e-5f);
  EXPECT_TRUE(character->isCrouching());
  ASSERT_TRUE(Input::Current().QueueKey("C", false));
  world.Step(3);
  EXPECT_FALSE(character->isCrouching());

  // Rebound, the new key crouches and the old one no longer does.
  ASSERT_EQ(Input::Current().bindings().Rebind("Crouch", 0, KeyIndex("K")), "");
  ASSERT_TRUE(Input::Current().QueueKey("C", true));
  world.Step(3);
  EXPECT_FALSE(character->isCrouching()) << "C is free now";
  // C is let go before K goes down, so only K can account for the crouch that follows.
  ASSERT_TRUE(Input::Current().QueueKey("C", false));
  ASSERT_TRUE(Input::Current().QueueKey("K", true));
  world.Step(3);
  EXPECT_TRUE(character->isCrouching());
  ASSERT_TRUE(Input::Current().QueueKey("K", false));
  world.Step(3);
  EXPECT_FALSE(character->isCrouching());
}

TEST_F(ThirdPersonUserControlTest, WithoutAMainCameraWarnsAndMovesInWorldAxes) {
  Build(GameControl::Touch, false);
  const auto& lines = Log::Current().lines();
  // Build has already run five frames, so a count of one also shows that the warning is not
  // repeated per frame.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "warning: Warning: no main camera found. Third person character needs a Camera tagged "
                       "\"MainCamera\", for camera-relative controls."),
            1);
  Second().SetAxis("HorizontalJoystick", 1);
  Second().SetAxis("VerticalJoystick", 0.5f);
  world.Step(2);
  // h goes straight to world x and v to world z, unscaled.
  EXPECT_NEAR(Distance(control->m_Move, Vec3(1, 0, 0.5f)), 0.0f, 1e-6f);
}

TEST_F(ThirdPersonUserControlTest, DisabledItSendsNoRequests) {
  Build(GameControl::Touch);
  // Switched off only after Build, so the control has already started; the character component
  // stays enabled and simply receives nothing.
  control->set_enabled(false);
  Second().SetAxis("VerticalJoystick", 1);
  First().SetButtonDown("Jump");
  world.Step(20);
  // The full magnitude includes height, so a hop or a sinking body would show up as well as a
  // walk.
  EXPECT_LT(Magnitude(Position()), 0.01f);
  EXPECT_EQ(character->jumpCount(), 0);
}

}  // namespace
}  // namespace cape::test
