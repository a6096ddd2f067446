// The walker against independent expectations: a jump against its ballistic arc, the ground
// check, crouching under a ceiling, turning rates, gait speeds and air control.
#include <cmath>

#include "tests/kit/CharacterFixture.h"

namespace cape::test {
namespace {

// Each test spawns the fixture's walker, sets wishes on `driver`, steps the world by a fixed time
// and compares the walker's state, its body and its animator with figures worked out by hand.
// Tables of cases feed the parameterised tests, and the single tests cover sequences such as
// leaving a ledge or a ceiling. A step is 0.02 s, so ten steps are 0.2 s, and most step counts
// below are chosen from that. A wish stays set on the driver until the test changes it, so the
// order of the wishes and the steps between them is part of what is tested.
constexpr float kG = 9.81f;

class ThirdPersonCharacterTest : public CharacterFixture {};

// ---- Jump ----------------------------------------------------------------------------------

struct ArcCase {
  const char* name;
  float jumpPower;   // m/s
  float multiplier;  // gravity multiplier
};

class CharacterJumpArcTest : public CharacterFixture, public ::testing::WithParamInterface<ArcCase> {};

// Take-off speed v under gravity g·m: apex v² / (2 g m), back on the ground after 2 v / (g m).
TEST_P(CharacterJumpArcTest, RisesAndLandsAsABallisticArc) {
  const ArcCase& c = GetParam();
  SpawnCharacter();
  character->m_JumpPower = c.jumpPower;
  character->m_GravityMultiplier = c.multiplier;
  // Lets the ground check run and the body settle, since the arc is measured from soles at y = 0.
  world.Step(10);
  ASSERT_TRUE(character->isGrounded());
  ASSERT_NEAR(Feet().y, 0.0f, 0.01f);

  driver->jumpOnce = true;
  float apex = 0;
  int airborneSteps = 0;
  // Set once the soles have risen above 2 cm. Without it the loop would take a first step still on
  // the ground for the landing and stop at once.
  bool left = false;
  // The 400 steps (8 s) only bound the loop. A walker that never lands leaves with a count far
  // beyond the expected flight time and fails below.
  for (int i = 0; i < 400; ++i) {
    world.Step();
    const float y = Feet().y;
    apex = std::max(apex, y);
    if (y > 0.02f) left = true;
    if (left && y <= 0.02f) break;
    ++airborneSteps;
  }
  const float g = kG * c.multiplier;
  EXPECT_NEAR(apex, c.jumpPower * c.jumpPower / (2 * g), 0.1f);
  // The step that finds the landing is not counted, and take-off and landing are only seen at
  // whole steps, hence the tolerance of two and a half steps (0.05 s).
  EXPECT_NEAR(airborneSteps * kStep, 2 * c.jumpPower / g, 2.5f * kStep);
  EXPECT_EQ(character->jumpCount(), 1);
  world.Step(5);
  EXPECT_TRUE(character->isGrounded());
}

// By the formulas above, OnFoot (8 m/s, g = 19.62) peaks at 1.63 m and flies 0.82 s, Gliding (6
// m/s, 9.81) 1.83 m and 1.22 s, Heavy (10 m/s, 29.43) 1.70 m and 0.68 s.
INSTANTIATE_TEST_SUITE_P(Cases, CharacterJumpArcTest,
                         ::testing::Values(ArcCase{"OnFoot", 8, 2}, ArcCase{"Gliding", 6, 1}, ArcCase{"Heavy", 10, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThirdPersonCharacterTest, HeldJumpDoesNotJumpAgainWhileRisingAndNoJumpWhileCrouched) {
  SpawnCharacter();
  world.Step(10);
  driver->jump = true;
  world.Step(10);  // rising: the ground it left must not count
  EXPECT_EQ(character->jumpCount(), 1);
  driver->jump = false;
  // 1.6 s with the key released, enough to come down again. The count runs on from the first jump,
  // so the crouched part also expects 1, not 0.
  world.Step(80);
  ASSERT_TRUE(character->isGrounded());

  driver->crouch = true;
  // The crouch must have taken hold before the jump is asked for, or the walker could still take
  // off standing.
  world.Step(5);
  driver->jump = true;
  world.Step(10);
  EXPECT_EQ(character->jumpCount(), 1) << "no take-off while crouching";
  EXPECT_NEAR(Feet().y, 0.0f, 0.01f);
}

// ---- Ground check --------------------------------------------------------------------------

struct GroundCase {
  const char* name;
  float hover;      // m of air between the soles and the ground
  int groundLayer;
  LayerMask solid;
  bool grounded;
};

// The hover cases bracket the reach of the check: 0.25 m of air still counts as ground and 0.45 m
// does not.
class CharacterGroundCheckTest : public CharacterFixture, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(CharacterGroundCheckTest, FindsGroundWithinTheCheckDistanceOnSolidLayers) {
  const GroundCase& c = GetParam();
  SpawnCharacter(Vec3(0, c.hover, 0), true, c.groundLayer);
  // Under gravity the walker would sink through the hover gap and stand on the ground in each
  // case.
  body->isKinematic = true;  // held in place
  character->m_SolidLayers = c.solid;
  Animator* a = character->GetComponent<Animator>();
  // Starts the animator's flag at the wrong value, so the final comparison passes only if the
  // walker has written it.
  a->SetBool("OnGround", !c.grounded);
  world.Step(2);
  EXPECT_EQ(character->isGrounded(), c.grounded);
  EXPECT_EQ(a->GetBool("OnGround"), c.grounded);
}

// The last two cases put the ground on layer 9. The mask ~(1 << 9) holds every layer but that one,
// so the walker finds nothing under its soles, while 1 << 9 holds that layer alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterGroundCheckTest,
    ::testing::Values(GroundCase{"Standing", 0.0f, 0, Physics::DefaultRaycastLayers, true},
                      GroundCase{"JustWithinReach", 0.25f, 0, Physics::DefaultRaycastLayers, true},
                      GroundCase{"OutOfReach", 0.45f, 0, Physics::DefaultRaycastLayers, false},
                      GroundCase{"GroundLayerNotSolid", 0.0f, 9, LayerMask{~(1 << 9)}, false},
                      GroundCase{"GroundLayerSolid", 0.0f, 9, LayerMask{1 << 9}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThirdPersonCharacterTest, WalkingOffALedgeFallsWithTheGravityMultiplier) {
  SpawnCharacter();
  // A high platform to stand on, well away from the ground slab.
  StaticBox("Ledge", Vec3(0, 9.5f, 0), Vec3(2, 1, 2));
  // The ledge is 1 m high around y = 9.5, so its top is at 10. Its edge is 1 m from the middle,
  // and the drop below leaves ample time to measure the fall before any landing.
  body->transform().setPosition(Vec3(0, 10, 0));
  world.Step(5);
  ASSERT_TRUE(character->isGrounded());
  driver->move = Vec3(1, 0, 0);
  int steps = 0;
  // The limit of 100 steps keeps a walker that never leaves the ledge from hanging the test; the
  // assertion after the loop then reports it.
  while (character->isGrounded() && steps < 100) {
    world.Step();
    ++steps;
  }
  ASSERT_FALSE(character->isGrounded());
  driver->move = Vec3(0.0f);
  world.Step(8);  // clear of the edge, which the rounded soles may still graze
  // Measuring the change from here leaves out the speed gained while coming off the edge. Ten
  // steps at twice 9.81 m/s² should add about -3.92 m/s.
  const float vy0 = body->velocity().y;
  world.Step(10);
  // Extra gravity (m - 1) g on top of the world's g: Δv = -2 g t.
  EXPECT_NEAR(body->velocity().y - vy0, -2 * kG * 10 * kStep, 0.2f);
}

// ---- Crouch --------------------------------------------------------------------------------

struct CeilingCase {
  const char* name;
  float ceilingBottom;  // m above the soles; 0: no ceiling
  bool staysCrouched;
};

class CharacterCrouchTest : public CharacterFixture, public ::testing::WithParamInterface<CeilingCase> {};

// The crouched capsule is half as high and its centre drops to half the new height, so its bottom
// stays at the soles instead of lifting off the ground.
TEST_P(CharacterCrouchTest, ShrinksTheCapsuleAndStandsOnlyWhereThereIsRoom) {
  const CeilingCase& c = GetParam();
  SpawnCharacter(Vec3(0.0f), true);
  world.Step(5);
  driver->crouch = true;
  world.Step(3);
  ASSERT_TRUE(character->isCrouching());
  EXPECT_FLOAT_EQ(capsule->height, 0.9f);
  EXPECT_FLOAT_EQ(capsule->center.y, 0.45f);
  // Added only after the crouch, because the lower ceilings would otherwise overlap the standing
  // capsule. The slab is 0.3 m thick, so a centre 0.15 m above `ceilingBottom` puts its underside
  // there.
  if (c.ceilingBottom > 0) StaticBox("Ceiling", Vec3(0, c.ceilingBottom + 0.15f, 0), Vec3(3, 0.3f, 3));
  world.Step(2);

  driver->crouch = false;
  world.Step(3);
  EXPECT_EQ(character->isCrouching(), c.staysCrouched);
  EXPECT_FLOAT_EQ(capsule->height, c.staysCrouched ? 0.9f : 1.8f);
  EXPECT_FLOAT_EQ(capsule->center.y, c.staysCrouched ? 0.45f : 0.9f);
  EXPECT_EQ(character->GetComponent<Animator>()->GetBool("Crouch"), c.staysCrouched);
}

// A standing capsule needs 1.8 m: 2.1 m of room lets it rise, while 1.6 m and 1.1 m clear the
// crouched 0.9 m but not the standing height.
INSTANTIATE_TEST_SUITE_P(Cases, CharacterCrouchTest,
                         ::testing::Values(CeilingCase{"OpenSky", 0, false}, CeilingCase{"HighCeiling", 2.1f, false},
                                           CeilingCase{"CeilingAtHeadHeight", 1.6f, true},
                                           CeilingCase{"LowCeiling", 1.1f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThirdPersonCharacterTest, StandsUpOnceItLeavesTheLowCeiling) {
  SpawnCharacter();
  world.Step(5);
  driver->crouch = true;
  world.Step(3);
  // The underside is at 1.1 m and the edge at x = 1, so the walker fits beneath it only crouched.
  StaticBox("Ceiling", Vec3(0, 1.25f, 0), Vec3(2, 0.3f, 2));
  driver->crouch = false;
  driver->move = Vec3(1, 0, 0);
  // At 2.5 m/s these 0.1 s cover at most 0.25 m, so the walker is still under the slab although
  // the crouch wish has ended.
  world.Step(5);
  EXPECT_TRUE(character->isCrouching());
  world.Step(50);  // 2.5 m/s crouched: clear of the 1 m overhang within a second
  EXPECT_GT(Feet().x, 1.3f);
  EXPECT_FALSE(character->isCrouching());
  EXPECT_FLOAT_EQ(capsule->height, 1.8f);
}

// ---- Turning -------------------------------------------------------------------------------

struct TurnCase {
  const char* name;
  Vec3 move;
  bool updateRotation;
  int steps;
  float yaw;  // degrees after `steps`
};

class CharacterTurnTest : public CharacterFixture, public ::testing::WithParamInterface<TurnCase> {};

// Default rates: 360 deg/s at full input, 180 on the spot, linear in between.
TEST_P(CharacterTurnTest, TurnsTowardsTheMoveAtItsRate) {
  const TurnCase& c = GetParam();
  SpawnCharacter();
  world.Step(2);
  driver->move = c.move;
  driver->updateRotation = c.updateRotation;
  world.Step(c.steps);
  EXPECT_NEAR(Yaw(), c.yaw, 0.05f);
}

// In 0.2 s, full input turns 360 x 0.2 = 72 degrees; half input turns at 180 + 0.5 x 180 = 270
// deg/s, giving 54. The 25-step cases last 0.5 s, long enough to swing well past 45 degrees if the
// turn did not stop at the move's direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterTurnTest,
    ::testing::Values(TurnCase{"FullInputRight", Vec3(1, 0, 0), true, 10, 72},
                      TurnCase{"FullInputLeft", Vec3(-1, 0, 0), true, 10, -72},
                      TurnCase{"HalfInput", Vec3(0.5f, 0, 0), true, 10, 54},
                      TurnCase{"StopsAtTheMoveDirection", Vec3(1, 0, 1), true, 25, 45},
                      TurnCase{"NoTurnWithoutUpdateRotation", Vec3(1, 0, 0), false, 25, 0},
                      TurnCase{"NoTurnWithoutInput", Vec3(0, 0, 0), true, 25, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Gaits ---------------------------------------------------------------------------------

struct GaitCase {
  const char* name;
  Vec3 move;
  bool walking, sprint, crouch;
  float speed;    // m/s at steady state
  // Follows the size of the wish and the gait, not the facing: the crouched run goes sideways
  // without turning and still expects 1.
  float forward;  // animator "Forward"
};

class CharacterGaitTest : public CharacterFixture, public ::testing::WithParamInterface<GaitCase> {};

TEST_P(CharacterGaitTest, ReachesTheGaitSpeedAlongTheMove) {
  const GaitCase& c = GetParam();
  SpawnCharacter(Vec3(0.0f), true);
  world.Step(2);
  driver->move = c.move;
  driver->walking = c.walking;
  driver->sprint = c.sprint;
  driver->crouch = c.crouch;
  driver->updateRotation = false;
  // One second is well past the time to speed up: at 40 m/s² even the sprint's 8 m/s takes 0.2 s.
  world.Step(50);
  const Vec3 v = HorizontalVelocity();
  EXPECT_NEAR(Magnitude(v), c.speed, 1e-3f);
  EXPECT_NEAR(Dot(Normalized(v), Normalized(c.move)), 1.0f, 1e-5f);
  Animator* a = character->GetComponent<Animator>();
  EXPECT_NEAR(a->GetFloat("Forward"), c.forward, 1e-3f);
  EXPECT_EQ(a->GetBool("isSprinting"), c.sprint);
  EXPECT_EQ(a->GetBool("Crouch"), c.crouch);
  EXPECT_TRUE(a->GetBool("OnGround"));
}

// HalfStick scales the run by its input, 0.6 x 5 = 3 m/s. A wish of length 3 is cut to 1 and gives
// the plain run, not 15 m/s.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterGaitTest,
    ::testing::Values(GaitCase{"Run", Vec3(0, 0, 1), false, false, false, 5, 1},
                      GaitCase{"Walk", Vec3(0, 0, 1), true, false, false, 2, 0.5f},
                      GaitCase{"Sprint", Vec3(0, 0, 1), false, true, false, 8, 2},
                      GaitCase{"CrouchedRun", Vec3(1, 0, 0), false, false, true, 2.5f, 1},
                      GaitCase{"HalfStick", Vec3(0.6f, 0, 0), false, false, false, 3, 0.6f},
                      GaitCase{"LongWishCountsAsOne", Vec3(0, 0, 3), false, false, false, 5, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThirdPersonCharacterTest, StopsWhenTheWishEnds) {
  SpawnCharacter();
  driver->move = Vec3(0, 0, 1);
  world.Step(30);
  driver->move = Vec3(0.0f);
  world.Step(10);  // 40 m/s² brakes 5 m/s within 0.125 s
  EXPECT_LT(Magnitude(HorizontalVelocity()), 1e-4f);
}

TEST_F(ThirdPersonCharacterTest, KeepsMomentumInTheAirAndSteersWithAShareOfTheAcceleration) {
  SpawnCharacter();
  driver->move = Vec3(0, 0, 1);
  world.Step(30);
  driver->jumpOnce = true;
  // The forward wish must last through the take-off step. Dropped earlier, it would let the ground
  // brake the run by up to 0.8 m/s in a step, and the 5 m/s checked below would be lost.
  world.Step();
  driver->move = Vec3(0.0f);
  world.Step(9);
  ASSERT_FALSE(character->isGrounded());
  EXPECT_NEAR(HorizontalVelocity().z, 5.0f, 1e-3f) << "no wish in the air: momentum kept";
  driver->move = Vec3(0, 0, -1);
  world.Step(10);
  // 0.3 x 40 m/s² for 0.2 s.
  EXPECT_NEAR(HorizontalVelocity().z, 5.0f - 0.3f * 40 * 10 * kStep, 1e-3f);
}

// The leg that leads in the run cycle tucks up in a jump: "JumpLeg" is +amount over the first
// part of each cycle and -amount over the rest, switching where the cycle's time (shifted by a
// fifth) passes a half, i.e. at 0.3 and 0.8 of the cycle.
TEST_F(ThirdPersonCharacterTest, TheJumpLegFollowsThePhaseOfTheRunCycle) {
  SpawnCharacter(Vec3(0.0f), true);
  Animator* animator = character->GetComponent<Animator>();
  driver->move = Vec3(0, 0, 0.5f);
  world.Step(10);
  int plus = 0, minus = 0;
  for (int i = 0; i < 150; ++i) {
    world.Step();
    // Folds the running clip time into one cycle, so that 2.35 becomes 0.35.
    const float cycle = Repeat(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    if (std::fabs(cycle - 0.3f) < 0.03f || std::fabs(cycle - 0.8f) < 0.03f) continue;  // at a switch
    // With the shift of a fifth, 0.9 becomes 1.1, wraps to 0.1 and is in the first half (plus);
    // 0.4 becomes 0.6 and is in the second (minus). The size of 0.5 is that of the move wish.
    const bool leading = cycle < 0.3f || cycle >= 0.8f;
    EXPECT_FLOAT_EQ(animator->GetFloat("JumpLeg"), leading ? 0.5f : -0.5f) << "cycle " << cycle;
    ++(leading ? plus : minus);
  }
  // Guards against a pass in which the cycle stood still or every sample fell near a switch.
  EXPECT_GT(plus, 10);
  EXPECT_GT(minus, 10);
}

TEST_F(ThirdPersonCharacterTest, ADisabledWalkerIgnoresMoveRequests) {
  SpawnCharacter();
  world.Step(2);
  character->set_enabled(false);
  driver->move = Vec3(0, 0, 1);
  driver->jump = true;
  world.Step(20);
  EXPECT_LT(Magnitude(Feet()), 0.01f);
  EXPECT_EQ(character->jumpCount(), 0);
  character->set_enabled(true);
  // Both wishes are still set, so enabling the walker is all it takes to get it moving again.
  world.Step(20);
  EXPECT_GT(Feet().z, 0.5f);
}

}  // namespace
}  // namespace cape::test
