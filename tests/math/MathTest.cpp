/*
 * Checks the math layer's rotations, scalar helpers, vectors, smoothing, matrices and colours
 * against answers obtained independently of it. Axis rotations written out from sines and cosines
 * combine into HandEuler, which supplies the expected result for a shared set of probe vectors.
 * Two quaternions are compared by what they do to those vectors, not by their components, because
 * q and -q are the same rotation. Many tests walk a table of cases, then check exact results at
 * the ends, for zero input or when a step lands. The tests share only constant data, so they can
 * run in any order.
 */
#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace cape {
namespace {

// ---- Independent reference helpers --------------------------------------------------------
// Rotations written out from cos/sin (right-hand rule about each axis, which in this
// left-handed frame makes +yaw turn Forward towards Right).

constexpr double kPi = 3.14159265358979323846;

// Positive angles turn Forward towards Down: at 90 degrees (0, 0, 1) becomes (0, -1, 0). This
// fixes the sign of pitch for the tests built on it.
glm::dvec3 HandRotX(double deg, glm::dvec3 v) {
  double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
// At 90 degrees (0, 0, 1) becomes (1, 0, 0), so positive yaw turns Forward to Right.
glm::dvec3 HandRotY(double deg, glm::dvec3 v) {
  double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
// At 90 degrees (1, 0, 0) becomes (0, 1, 0), so positive roll lifts Right to Up.
glm::dvec3 HandRotZ(double deg, glm::dvec3 v) {
  double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// Roll first, then pitch, then yaw.
Vec3 HandEuler(Vec3 e, Vec3 v) {
  // The innermost call runs first, hence Z, X, Y. With e = (90, 0, 90), Right rolls to Up, then
  // pitches to Forward. The work stays in double until the final conversion, so the reference adds
  // little rounding of its own.
  return Vec3(HandRotY(e.y, HandRotX(e.x, HandRotZ(e.z, glm::dvec3(v)))));
}

// The three axes alone determine a rotation. The two mixed vectors add other signs and lengths,
// which brings out rounding error on longer input.
const std::vector<Vec3> kProbeVectors = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -0.7f, 0.2f}, {-2, 1, 3}};

::testing::AssertionResult VecNear(Vec3 actual, Vec3 expected, float tol) {
  // The bound is inclusive, so a tolerance of 0 asks for equality instead of failing outright. A
  // NaN in either vector makes the comparison false and ends in the failure branch.
  if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs expected ("
         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation: both quaternions move every probe vector to the same place.
::testing::AssertionResult SameRotation(Quat a, Quat b, float tol = 1e-4f) {
  // The allowed error grows with the probe's length but does not shrink below tol for short
  // probes. For (-2, 1, 3), of length about 3.74, the default allows about 3.7e-4.
  for (Vec3 v : kProbeVectors) {
    Vec3 ra = a * v, rb = b * v;
    if (!(glm::length(ra - rb) <= tol * std::max(1.0f, glm::length(v))))  // NaN fails too
      return ::testing::AssertionFailure()
             << "probe (" << v.x << ", " << v.y << ", " << v.z << ") goes to (" << ra.x << ", "
             << ra.y << ", " << ra.z << ") vs (" << rb.x << ", " << rb.y << ", " << rb.z << ")";
  }
  return ::testing::AssertionSuccess();
}

// Difference of two angles in degrees modulo 360, in [-180, 180].
double AngleGap(double a, double b) { return std::remainder(a - b, 360.0); }

// The dot product is taken in float and only then widened, so the result carries float precision.
// Tolerances of 1e-6 are about as tight as it supports.
double LengthOfQuat(Quat q) { return std::sqrt(double(glm::dot(q, q))); }

// ---- Frame and Euler conventions ----------------------------------------------------------

TEST(MathFrame, AxisConstantsFormALeftHandedFrameUnderTheCrossFormula) {
  // The usual cross formula on Up (0, 1, 0) and Forward (0, 0, 1) gives (1, 0, 0), which is Right.
  // Swapping the operands would give Left.
  EXPECT_EQ(Cross(Up, Forward), Right);
  EXPECT_EQ(Cross(Forward, Right), Up);
  EXPECT_EQ(Cross(Right, Up), Forward);
  // Negation leaves some components as -0, which compares equal to 0, so exact comparison is fine
  // here.
  EXPECT_EQ(Back, -Forward);
  EXPECT_EQ(Down, -Up);
  EXPECT_EQ(Left, -Right);
}

TEST(MathEuler, SingleAxisTurnsFollowTheEngineConvention) {
  struct Case {
    Vec3 euler, input, expected;
  };
  // Pitch +90 looks down and -90 looks up. The cases whose output equals their input turn a vector
  // about its own axis, which must leave it alone.
  const Case cases[] = {
      {{0, 90, 0}, Forward, Right},   {{0, -90, 0}, Forward, Left},
      {{0, 180, 0}, Forward, Back},   {{90, 0, 0}, Forward, Down},
      {{-90, 0, 0}, Forward, Up},     {{90, 0, 0}, Right, Right},
      {{0, 0, 90}, Right, Up},        {{0, 0, 90}, Forward, Forward},
      {{0, 0, -90}, Up, Right},       {{0, 90, 0}, Up, Up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << c.euler.x << "," << c.euler.y << ","
                                      << c.euler.z);
    EXPECT_TRUE(VecNear(Rotate(Euler(c.euler), c.input), c.expected, 1e-6f));
  }
}

TEST(MathEuler, AppliesRollThenPitchThenYaw) {
  // Mixed angles do not commute, so any other order or sign fails these.
  const Vec3 angles[] = {{30, 45, 60},   {-20, 170, 35}, {80, -60, -120},
                         {10, 200, 300}, {135, 15, 75},  {-400, 725, 361}};
  // The last entry lies outside one turn on all three axes: -400, 725 and 361 are the same turns
  // as -40, 5 and 1.
  for (Vec3 e : angles) {
    SCOPED_TRACE(::testing::Message() << "euler " << e.x << "," << e.y << "," << e.z);
    Quat q = Euler(e);
    EXPECT_NEAR(LengthOfQuat(q), 1.0, 1e-6);
    // Zero tolerance: the three-float overload must agree exactly with the vector one, not just
    // closely.
    EXPECT_TRUE(SameRotation(Euler(e.x, e.y, e.z), q, 0.0f));
    for (Vec3 v : kProbeVectors) EXPECT_TRUE(VecNear(Rotate(q, v), HandEuler(e, v), 1e-5f));
  }
  // The same order, built from glm's own axis rotations.
  Vec3 e{25, -70, 110};
  // glm multiplies column vectors, so the rightmost matrix acts first: roll about Forward, pitch
  // about Right, yaw about Up.
  glm::mat4 m = glm::rotate(glm::mat4(1), glm::radians(e.y), Up) *
                glm::rotate(glm::mat4(1), glm::radians(e.x), Right) *
                glm::rotate(glm::mat4(1), glm::radians(e.z), Forward);
  for (Vec3 v : kProbeVectors) EXPECT_TRUE(VecNear(Rotate(Euler(e), v), Vec3(m * Vec4(v, 0)), 1e-5f));
}

// Many angle triples describe one rotation. ToEuler picks the reading with each angle in [0, 360)
// and pitch within 90 degrees of level, so -30 comes back as 330. Where the reading is well
// determined the values are compared; the rotation itself is compared for all cases.
TEST(MathEuler, ToEulerReadsBackInRangeAndRoundTrips) {
  struct Case {
    Vec3 input;
    bool checkValues;  // whether `expected` is the unique reading
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, true, {0, 0, 0}},
      {{30, 45, 60}, true, {30, 45, 60}},
      {{-30, -45, -60}, true, {330, 315, 300}},
      {{370, 730, -370}, true, {10, 10, 350}},
      {{0, 360, 0}, true, {0, 0, 0}},
      {{0, -0.0001f, 0}, true, {0, 359.9999f, 0}},
      {{89, 10, 20}, true, {89, 10, 20}},
      {{-89.5f, 200, 100}, true, {270.5f, 200, 100}},
      // Pitch beyond ±90 reads back as the equivalent (180 - p, y + 180, r + 180).
      {{120, 0, 0}, true, {60, 180, 180}},
      {{180, 0, 0}, true, {0, 180, 180}},
      // Gimbal lock: roll folds into yaw. Pitch +90: only yaw - roll is defined;
      // pitch -90: only yaw + roll.
      {{90, 30, 0}, true, {90, 30, 0}},
      {{90, 30, 20}, true, {90, 10, 0}},
      {{-90, 30, 20}, true, {270, 50, 0}},
      {{270, 0, 45}, true, {270, 45, 0}},
      {{-270, 100, 10}, true, {90, 90, 0}},
      // Just off the lock: values are less certain, the rotation must still match.
      {{89.999f, 30, 20}, false, {}},
      {{90.0005f, 30, 20}, false, {}},
      {{-89.9999f, 300, 250}, false, {}},
      {{90.00001f, 123, 321}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input " << c.input.x << "," << c.input.y << ","
                                      << c.input.z);
    Quat q = Euler(c.input);
    Vec3 e = ToEuler(q);
    // The upper bound is strict: a full turn has to read as 0, not 360. The -0.0001 yaw case sits
    // just below that edge.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    // Comparing modulo 360 lets a reading of 359.9999 pass for an expected 0, since the gap is
    // only 0.0001. A plain difference would fail on harmless rounding at the wrap.
    if (c.checkValues) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(AngleGap(e[i], c.expected[i]), 0.0, 2e-3) << i;
    }
    EXPECT_TRUE(SameRotation(Euler(e), q));
  }
}

// Covers 12 pitches with 9 yaws and 9 rolls, 972 combinations, including values on and right
// beside the gimbal lock. ASSERT stops at the first bad combination instead of reporting hundreds.
TEST(MathEuler, ToEulerRoundTripsAcrossAGridOfAngles) {
  const float pitches[] = {-180, -135, -90, -89.99f, -45, 0, 12.5f, 89.99f, 90, 91, 180, 270};
  const float others[] = {-200, -90, 0, 0.001f, 45, 179.999f, 180, 300, 359.999f};
  for (float p : pitches)
    for (float y : others)
      for (float r : others) {
        Quat q = Euler(p, y, r);
        Vec3 e = ToEuler(q);
        ASSERT_TRUE(e.x >= 0 && e.x < 360 && e.y >= 0 && e.y < 360 && e.z >= 0 && e.z < 360);
        // A pitch of 91 has to come back as 89, with yaw and roll each moved by 180. Anything
        // strictly between 90 and 270 would be the second, unwanted reading of the same rotation.
        ASSERT_TRUE(e.x <= 90 || e.x >= 270) << e.x;
        ASSERT_TRUE(SameRotation(Euler(e), q)) << p << " " << y << " " << r;
      }
}

// Scaling a quaternion by 3 makes products of its components nine times larger. Formulas that
// assume unit length would then give wrong angles, so the length has to be taken out along the
// way.
TEST(MathEuler, ToEulerAcceptsUnnormalisedQuaternions) {
  Quat q = Euler(20, 50, 70);
  Vec3 e = ToEuler(q * 3.0f);
  EXPECT_NEAR(e.x, 20, 1e-3);
  EXPECT_NEAR(e.y, 50, 1e-3);
  EXPECT_NEAR(e.z, 70, 1e-3);
}

// ---- Quaternion helpers -------------------------------------------------------------------

TEST(MathQuat, AngleAxisMatchesHandRotations) {
  struct Case {
    float degrees;
    Vec3 axis;
    // Reference rotation for the case. Null marks the negative X axis, whose expected value comes
    // from HandRotX with the angle negated.
    glm::dvec3 (*hand)(double, glm::dvec3);
  };
  // Two axes are not unit length, (0, 5, 0) and (-2, 0, 0), so their length must not affect the
  // turn. The last case, -60 about -X, has to equal +60 about +X.
  const Case cases[] = {{37, Right, HandRotX},          {-120, Up, HandRotY},
                        {250, Forward, HandRotZ},       {15, {0, 5, 0}, HandRotY},
                        {-60, {-2, 0, 0}, nullptr}};
  for (const Case& c : cases) {
    Quat q = AngleAxis(c.degrees, c.axis);
    EXPECT_NEAR(LengthOfQuat(q), 1.0, 1e-6);
    for (Vec3 v : kProbeVectors) {
      // A negative axis turns the other way.
      Vec3 expected = c.hand ? Vec3(c.hand(c.degrees, glm::dvec3(v)))
                             : Vec3(HandRotX(-c.degrees, glm::dvec3(v)));
      EXPECT_TRUE(VecNear(Rotate(q, v), expected, 1e-5f)) << c.degrees;
    }
  }
  // A zero axis has no direction to turn about; the result is the identity whatever the angle.
  EXPECT_TRUE(SameRotation(AngleAxis(45, Zero), Quat(1, 0, 0, 0), 0.0f));
}

TEST(MathQuat, LookRotationFacesForwardAndKeepsUpUp) {
  struct Case {
    Vec3 forward, up;
  };
  // The inputs include unnormalised vectors, ups that are not perpendicular to forward, and a view
  // almost straight down, where up x forward is very short but still defines a right vector.
  const Case cases[] = {
      {Forward, Up},          {Right, Up},           {Back, Up},
      {{1, 2, 3}, Up},        {{0, -1, 0.001f}, Up}, {{-4, 0.5f, -1}, Up},
      {{0, 0, 1}, {0.3f, 1, 0}}, {{1, 1, 0}, {0, 3, 0}}, {{0, 1, 1}, Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "forward " << c.forward.x << "," << c.forward.y << ","
                                      << c.forward.z);
    Quat q = LookRotation(c.forward, c.up);
    Vec3 f = glm::normalize(c.forward), upDir = glm::normalize(c.up);
    EXPECT_NEAR(LengthOfQuat(q), 1.0, 1e-5);
    // Facing forward leaves the roll about the view direction free, so this check alone would
    // accept a tilted or upside-down frame. The checks below settle the roll.
    EXPECT_TRUE(VecNear(Rotate(q, Forward), f, 1e-5f));
    Vec3 newUp = Rotate(q, Up), newRight = Rotate(q, Right);
    EXPECT_GT(glm::dot(newUp, upDir), 0.0f);
    // Closest possible up: the new up lies in the plane of forward and up, so right is
    // perpendicular to up (no roll about the view direction).
    EXPECT_NEAR(glm::dot(newRight, upDir), 0.0f, 1e-5f);
    // And it is the proper (non-mirrored) frame: right = up x forward.
    EXPECT_TRUE(VecNear(newRight, glm::normalize(glm::cross(upDir, f)), 1e-5f));
  }
  // Called without an up vector, this covers the default one. The direction (0, -1, 1) points 45
  // degrees below level, which is pitch +45.
  EXPECT_TRUE(SameRotation(LookRotation(Right), Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(LookRotation(Vec3(0, -1, 1)), Euler(45, 0, 0)));
}

TEST(MathQuat, LookRotationDegenerateInputsStayValid) {
  // With no forward direction the result is the identity, even when an up vector is supplied.
  EXPECT_TRUE(SameRotation(LookRotation(Zero), Quat(1, 0, 0, 0), 0.0f));
  EXPECT_TRUE(SameRotation(LookRotation(Zero, Right), Quat(1, 0, 0, 0), 0.0f));
  struct Case {
    Vec3 forward, up;
  };
  // When up is zero, parallel or opposite to forward, up x forward vanishes and gives no right
  // vector. The loop asks only for a unit quaternion that faces forward and leaves the roll open.
  const Case parallel[] = {{Up, Up}, {Down, Up}, {{0, 5, 0}, Up}, {Right, Left}, {Forward, Zero}};
  for (const Case& c : parallel) {
    Quat q = LookRotation(c.forward, c.up);
    EXPECT_NEAR(LengthOfQuat(q), 1.0, 1e-5);
    EXPECT_TRUE(VecNear(Rotate(q, Forward), glm::normalize(c.forward), 1e-5f));
  }
  // Looking straight up or down is a pure pitch.
  EXPECT_TRUE(SameRotation(LookRotation(Up), Euler(-90, 0, 0)));
  // Together with the line above, this also settles the roll for vertical views, which the loop
  // does not test.
  EXPECT_TRUE(SameRotation(LookRotation(Down), Euler(90, 0, 0)));
}

TEST(MathQuat, FromToRotationIsTheShortestTurnBetweenDirections) {
  struct Case {
    Vec3 from, to;
  };
  // For exactly opposite directions the cross product is zero, so the axis has to be found some
  // other way. The (0.0001, 0, -1) case is nearly opposite, where the cross product is tiny but
  // still usable. The last pair differs in length, which must not matter.
  const Case cases[] = {
      {Forward, Right},         {Right, Forward},        {{1, 2, 3}, {-3, 0.5f, 2}},
      {Up, {0, 10, 0}},         {Forward, Back},         {Up, Down},
      {Right, Left},            {{1, 1, 1}, {-1, -1, -1}},
      {Forward, {0.0001f, 0, -1}}, {{2, 0, 0}, {0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from.x << "," << c.from.y << ","
                                      << c.from.z << " to " << c.to.x << "," << c.to.y << ","
                                      << c.to.z);
    Quat q = FromToRotation(c.from, c.to);
    EXPECT_NEAR(LengthOfQuat(q), 1.0, 1e-5);
    // Reaching the target does not prove the turn is the shortest: an added spin about the target
    // direction would still pass here. The angle comparison below rules that out.
    EXPECT_TRUE(VecNear(Rotate(q, glm::normalize(c.from)), glm::normalize(c.to), 1e-5f));
    // Shortest: the turn angle equals the angle between the directions.
    EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), q), AngleBetween(c.from, c.to), 1e-3);
  }
  // Opposite horizontal directions turn about the vertical.
  EXPECT_TRUE(SameRotation(FromToRotation(Forward, Back), Euler(0, 180, 0)));
  EXPECT_TRUE(SameRotation(FromToRotation(Zero, Right), Quat(1, 0, 0, 0), 0.0f));
}

TEST(MathQuat, AngleBetweenRotations) {
  struct Case {
    Quat a, b;
    float expected;
  };
  // Yaw 0 to 270 counts as 90, the short way, and a quaternion against its own negative counts as
  // 0. In the 0.01 degree case the dot product differs from 1 by only about 4e-9, which float
  // cannot hold, so an arccosine of that dot would return 0 and fail.
  const Case cases[] = {
      {Euler(0, 0, 0), Euler(0, 30, 0), 30},
      {Euler(0, 0, 0), Euler(0, 270, 0), 90},
      {Euler(0, 10, 0), Euler(0, 350, 0), 20},
      {Euler(40, 0, 0), Euler(40, 0, 0) * Euler(0, 0, 0.01f), 0.01f},
      {Euler(0, 0, 0), Euler(180, 0, 0), 180},
      {Euler(20, 30, 40), -Euler(20, 30, 40), 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Angle(c.a, c.b), c.expected, 1e-3);
    EXPECT_NEAR(Angle(c.b, c.a), c.expected, 1e-3);
  }
}

TEST(MathQuat, RotateTowardsStepsWithoutOvershoot) {
  const Quat from = Euler(10, 20, 30), to = Euler(-40, 120, 5);
  const float total = Angle(from, to);
  // The table assumes the two rotations lie well over 10 degrees apart; otherwise the 10 degree
  // step would reach the target and its expected value would be wrong.
  ASSERT_GT(total, 50.0f);
  struct Case {
    float maxDegrees, expectedFromStart;
  };
  // A negative step leaves the rotation where it is. This differs from the scalar MoveTowards,
  // where a negative step moves away from the target.
  const Case cases[] = {{0, 0}, {-5, 0}, {10, 10}, {total * 0.5f, total * 0.5f},
                        {total, total}, {total + 1, total}, {1000, total}};
  for (const Case& c : cases) {
    Quat r = RotateTowards(from, to, c.maxDegrees);
    // The angle from the start and the angle still to go must add up to the total. Both hold only
    // if the result lies on the shortest arc, not merely at the right distance.
    EXPECT_NEAR(Angle(from, r), c.expectedFromStart, 1e-2) << c.maxDegrees;
    EXPECT_NEAR(Angle(r, to), total - c.expectedFromStart, 1e-2) << c.maxDegrees;
  }
  // Repeated steps close in monotonically and land on the target.
  Quat q = from;
  float remaining = total;
  int steps = 0;
  // The loop ends only when Angle reports exactly 0, so the last step must land on the target and
  // not just near it. The cap of 100 stops a failing version from looping forever; at 7 degrees a
  // step even a half turn needs only 26.
  while (Angle(q, to) > 0.0f && steps < 100) {
    q = RotateTowards(q, to, 7.0f);
    float now = Angle(q, to);
    EXPECT_LE(now, remaining);
    remaining = now;
    ++steps;
  }
  // A separation of 80 degrees, for instance, would need 12 steps: 11 full ones and a short last
  // one.
  EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 7.0f)));
  EXPECT_TRUE(SameRotation(q, to, 1e-6f));
}

TEST(MathQuat, SlerpAndLerpClampAndTakeTheShortPath) {
  const Quat a = Euler(0, 0, 0), b = Euler(0, 90, 0);
  // Slerp moves at constant angular speed, so a quarter is 22.5 degrees.
  EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), Euler(0, 22.5f, 0)));
  EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 45, 0)));
  // Halfway between two rotations the blend is symmetric, so normalised lerp and slerp agree
  // there.
  EXPECT_TRUE(SameRotation(Lerp(a, b, 0.5f), Euler(0, 45, 0)));
  // Normalised lerp is not constant speed: at a quarter it lags behind slerp.
  EXPECT_LT(Angle(a, Lerp(a, b, 0.25f)), 22.5f - 0.1f);
  // Worked for this pair, the blend at 0.25 is (0.9268, 0.1768) before normalising. That is a half
  // angle of about 10.8 degrees, hence a turn of about 21.6 instead of 22.5.
  EXPECT_GT(Angle(a, Lerp(a, b, 0.25f)), 0.0f);

  // Both functions go through the same checks, so these cover only what the two have in common:
  // clamped ends, the halfway point, the short path and unit length.
  for (auto interp : {&Slerp, &Lerp}) {
    EXPECT_TRUE(SameRotation(interp(a, b, -1.0f), a, 1e-6f));
    EXPECT_TRUE(SameRotation(interp(a, b, 2.0f), b, 1e-6f));
    // -b is the same rotation as b; the result must not go the long way round.
    EXPECT_TRUE(SameRotation(interp(a, -b, 0.5f), Euler(0, 45, 0)));
    // Yaw 10 and yaw 350 meet at 0, not at 180.
    EXPECT_TRUE(SameRotation(interp(Euler(0, 10, 0), Euler(0, 350, 0), 0.5f), a));
    Quat mid = interp(Euler(10, 20, 30), Euler(50, -60, 70), 0.3f);
    EXPECT_NEAR(LengthOfQuat(mid), 1.0, 1e-5);
    // Equal and nearly equal inputs stay well behaved.
    EXPECT_TRUE(SameRotation(interp(mid, mid, 0.5f), mid, 1e-6f));
    // Blending a quaternion equally with its negative cancels to zero unless one of them is
    // flipped first, and a zero quaternion cannot be normalised.
    EXPECT_TRUE(SameRotation(interp(mid, -mid, 0.5f), mid, 1e-6f));
    EXPECT_TRUE(SameRotation(interp(a, a, 0.3f), a, 0.0f));
    // At such small angles a slerp that divides by the sine of the angle divides by almost zero.
    // The result must still be unit length and about halfway, 0.0005 degrees.
    Quat tiny = interp(a, Euler(0, 0.001f, 0), 0.5f);
    EXPECT_NEAR(LengthOfQuat(tiny), 1.0, 1e-6);
    EXPECT_NEAR(Angle(a, tiny), 0.0005f, 1e-4);
  }
}

TEST(MathQuat, InverseUndoesRotate) {
  const Quat q = Euler(33, -140, 75);
  for (Vec3 v : kProbeVectors) {
    // Checked in both orders, since the inverse has to cancel the rotation from either side.
    EXPECT_TRUE(VecNear(Rotate(Inverse(q), Rotate(q, v)), v, 1e-5f));
    EXPECT_TRUE(VecNear(Rotate(q, Rotate(Inverse(q), v)), v, 1e-5f));
  }
}

// ---- Scalars ------------------------------------------------------------------------------

TEST(MathScalar, ClampAndLerpFamilies) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Clamp(2, 0, 3), 2);
  EXPECT_EQ(Clamp01(1.5f), 1);
  EXPECT_EQ(Clamp01(-0.5f), 0);
  EXPECT_EQ(Clamp01(0.25f), 0.25f);

  struct Case {
    float a, b, t, clamped, unclamped;
  };
  // With t = -1 the clamped form stays at 0 while the unclamped one gives 0 + 10 * -1 = -10. The
  // descending pair gives 4 + (-8) * 0.25 = 2 in both.
  const Case cases[] = {{0, 10, 0.5f, 5, 5},  {0, 10, -1, 0, -10},  {0, 10, 2, 10, 20},
                        {4, -4, 0.25f, 2, 2}, {-2, -2, 0.7f, -2, -2}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(LerpF(c.a, c.b, c.t), c.clamped);
    EXPECT_FLOAT_EQ(LerpUnclamped(c.a, c.b, c.t), c.unclamped);
  }
}

TEST(MathScalar, InverseLerp) {
  struct Case {
    float a, b, v, expected;
  };
  // A reversed range works: (2 - 10) / (0 - 10) = 0.8. Values outside the range clamp to 0 or 1,
  // and an empty range gives 0 for any value instead of dividing by zero.
  const Case cases[] = {{0, 10, 5, 0.5f}, {10, 0, 5, 0.5f}, {10, 0, 2, 0.8f}, {0, 10, 20, 1},
                        {0, 10, -5, 0},   {3, 3, 3, 0},     {3, 3, 100, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.v), c.expected);
}

TEST(MathScalar, MoveTowards) {
  struct Case {
    float cur, target, maxDelta, expected;
  };
  // From 9 towards 10 by 3 stops at 10, without overshoot. A negative step is not clamped: from 5
  // towards 10 by -2 moves away, to 3.
  const Case cases[] = {{0, 10, 3, 3},   {0, -10, 3, -3}, {9, 10, 3, 10},
                        {10, 10, 3, 10}, {0, 10, 10, 10}, {0, 10, 0, 0},
                        {5, 10, -2, 3}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MoveTowards(c.cur, c.target, c.maxDelta), c.expected)
        << c.cur << " -> " << c.target << " by " << c.maxDelta;
}

TEST(MathScalar, RepeatWrapsIntoHalfOpenRange) {
  struct Case {
    float t, length, expected;
  };
  // Negative input wraps upwards, so -10 becomes 350, unlike std::fmod, which keeps the sign. A
  // zero or negative length gives 0.
  const Case cases[] = {{370, 360, 10},   {-10, 360, 350}, {720, 360, 0},    {-360, 360, 0},
                        {3.5f, 1, 0.5f},  {-0.25f, 1, 0.75f}, {0, 5, 0},     {4.99f, 5, 4.99f},
                        {1, 0, 0},        {1, -2, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(Repeat(c.t, c.length), c.expected, 1e-4) << c.t << " mod " << c.length;
  // A tiny negative value rounds to the top of the range, which is the same as 0.
  float r = Repeat(-1e-9f, 360);
  // Floats just below 360 are about 3e-5 apart, so 360 - 1e-9 rounds to 360 itself. The range
  // excludes that value, so it must not be returned.
  EXPECT_GE(r, 0.0f);
  EXPECT_LT(r, 360.0f);
}

TEST(MathScalar, DeltaAngleTakesTheShortWay) {
  struct Case {
    float cur, target, expected;
  };
  // From 90 to 271 is +181, which becomes -179. An exact half turn gives +180 in either direction,
  // so 180 to 0 is 180 and not -180.
  const Case cases[] = {{10, 30, 20},   {30, 10, -20},  {350, 10, 20},   {10, 350, -20},
                        {0, 180, 180},  {180, 0, 180},  {0, -180, 180},  {0, 540, 180},
                        {720, 5, 5},    {-720, -5, -5}, {90, 271, -179}, {0, 360, 0},
                        {-170, 170, -20}};
  for (const Case& c : cases) {
    float d = DeltaAngle(c.cur, c.target);
    EXPECT_NEAR(d, c.expected, 1e-4) << c.cur << " -> " << c.target;
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(MathScalar, MoveTowardsAngleAndLerpAngleWrap) {
  struct MoveCase {
    float cur, target, maxDelta, expected;
  };
  // The result continues from the current angle and is not wrapped: 0 towards 270 by 30 gives -30,
  // not 330. When the step covers the whole gap the target is returned as given, so 350 towards 10
  // by 30 gives 10 and not 370.
  const MoveCase moves[] = {
      {350, 10, 5, 355},  // through 360, not back through 180
      {10, 350, 5, 5},    {350, 10, 30, 10}, {0, 90, 30, 30}, {0, 270, 30, -30},
      {-720, 10, 3, -717}, {45, 45, 1, 45},
  };
  for (const MoveCase& c : moves)
    EXPECT_NEAR(MoveTowardsAngle(c.cur, c.target, c.maxDelta), c.expected, 1e-4)
        << c.cur << " -> " << c.target;

  struct LerpCase {
    float a, b, t, expected;
  };
  // The short difference is scaled by t and added to the start, again without wrapping: 350 + 20 *
  // 0.5 = 360. t is clamped, so t = 2 ends at 90.
  const LerpCase lerps[] = {
      {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45},
      {0, 90, 2, 90},       {0, 90, -1, 0},     {-170, 170, 0.25f, -175},
  };
  for (const LerpCase& c : lerps)
    EXPECT_NEAR(LerpAngle(c.a, c.b, c.t), c.expected, 1e-4) << c.a << " -> " << c.b;
}

TEST(MathScalar, ApproximatelyAndSign) {
  // The tolerance scales with the size of the values but keeps a small floor near zero. A gap of
  // 0.5 passes at a million, while a gap of 1e-4 fails against 0.
  EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
  EXPECT_TRUE(Approximately(0.0f, 5e-7f));
  EXPECT_FALSE(Approximately(0.0f, 1e-4f));
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(1e6f, 1e6f + 10.0f));
  EXPECT_FALSE(Approximately(1.0f, -1.0f));

  EXPECT_EQ(Sign(3.0f), 1.0f);
  // Zero counts as positive, including -0, so Sign does not return 0 here and can be used as a
  // direction factor.
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(-1e-30f), -1.0f);
}

// ---- Vectors ------------------------------------------------------------------------------

TEST(MathVector, LengthsAndNormalisation) {
  EXPECT_FLOAT_EQ(Magnitude(Vec3(3, 4, 12)), 13);
  EXPECT_FLOAT_EQ(Distance(Vec3(1, 1, 1), Vec3(4, 5, 1)), 5);
  EXPECT_FLOAT_EQ(Dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12);
  EXPECT_TRUE(VecNear(Normalized(Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f), 1e-6f));
  EXPECT_EQ(Normalized(Zero), Zero);
  // A vector this short is treated as zero instead of being scaled up to unit length, where its
  // direction could be mostly rounding noise.
  EXPECT_EQ(Normalized(Vec3(1e-7f, 0, 0)), Zero);
}

TEST(MathVector, MoveTowardsAndClampMagnitude) {
  // The direction is (0.6, 0, 0.8), so a step of 2 gives (1.2, 0, 1.6).
  EXPECT_TRUE(VecNear(MoveTowards(Zero, Vec3(3, 0, 4), 2), Vec3(1.2f, 0, 1.6f), 1e-6f));
  EXPECT_EQ(MoveTowards(Zero, Vec3(3, 0, 4), 5), Vec3(3, 0, 4));
  // Already at the target with no step allowed: the distance is 0 and must not be divided by.
  EXPECT_EQ(MoveTowards(Vec3(1, 2, 3), Vec3(1, 2, 3), 0), Vec3(1, 2, 3));
  // Stepping repeatedly lands exactly on the target.
  Vec3 p{-3, 7, 2};
  const Vec3 target{4, -1, 0.5f};
  // The distance is about 10.7, so 16 steps of 0.7 are enough. The exact comparison needs the last
  // step to return the target itself.
  for (int i = 0; i < 100 && p != target; ++i) p = MoveTowards(p, target, 0.7f);
  EXPECT_EQ(p, target);

  EXPECT_TRUE(VecNear(ClampMagnitude(Vec3(6, 8, 0), 5), Vec3(3, 4, 0), 1e-6f));
  EXPECT_EQ(ClampMagnitude(Vec3(0.3f, 0.4f, 0), 5), Vec3(0.3f, 0.4f, 0));
  // A negative limit gives the zero vector, not one pointing backwards.
  EXPECT_EQ(ClampMagnitude(Vec3(1, 0, 0), -2), Zero);
}

TEST(MathVector, ProjectionsAndReflection) {
  const Vec3 v{2, 3, -1};
  const Vec3 normals[] = {Up, {0, 5, 0}, {1, 1, 1}, {-2, 0.5f, 3}};
  // The normals have different lengths because the results must not depend on length. The two
  // parts have to add up to v, one perpendicular to n and the other parallel to it.
  for (Vec3 n : normals) {
    Vec3 along = Project(v, n), inPlane = ProjectOnPlane(v, n);
    EXPECT_TRUE(VecNear(along + inPlane, v, 1e-5f));
    EXPECT_NEAR(glm::dot(inPlane, n), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::cross(along, n)), 0.0f, 1e-5f);
  }
  EXPECT_TRUE(VecNear(ProjectOnPlane(v, Up), Vec3(2, 0, -1), 1e-6f));
  // The dot product is 7 and the squared length 49, so 7 / 49 * (0, 0, -7) gives (0, 0, -1).
  EXPECT_TRUE(VecNear(Project(v, Vec3(0, 0, -7)), Vec3(0, 0, -1), 1e-6f));
  // A zero normal defines no plane: nothing is removed from v and the projection is zero, so the
  // two parts still add up to v.
  EXPECT_EQ(ProjectOnPlane(v, Zero), v);
  EXPECT_EQ(Project(v, Zero), Zero);

  EXPECT_TRUE(VecNear(Reflect(Vec3(1, -1, 0), Up), Vec3(1, 1, 0), 1e-6f));
  // The normal's length must be divided out. Used as it stands, (0, 4, 0) would give y = -1 + 32 =
  // 31 instead of 1.
  EXPECT_TRUE(VecNear(Reflect(Vec3(1, -1, 0), Vec3(0, 4, 0)), Vec3(1, 1, 0), 1e-6f));
  EXPECT_TRUE(VecNear(Reflect(Vec3(3, 0, 2), Left), Vec3(-3, 0, 2), 1e-6f));
  EXPECT_EQ(Reflect(Vec3(3, 0, 2), Zero), Vec3(3, 0, 2));
}

TEST(MathVector, AnglesBetweenVectors) {
  struct Case {
    Vec3 from, to, axis;
    float expectedSigned;
  };
  // Swapping the vectors or reversing the axis flips the sign. Exactly opposite vectors give +180.
  const Case cases[] = {
      {Forward, Right, Up, 90},     {Forward, Left, Up, -90},   {Right, Forward, Up, -90},
      {Forward, Right, Down, -90},  {Forward, Down, Right, 90}, {Right, Up, Forward, 90},
      {Forward, {1, 0, 1}, Up, 45}, {Forward, Back, Up, 180},   {{2, 0, 0}, {0, 0, 5}, Up, -90},
      {Forward, Forward, Up, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.expectedSigned, 1e-4);
    EXPECT_NEAR(AngleBetween(c.from, c.to), std::fabs(c.expectedSigned), 1e-4);
    // The sign agrees with the rotation convention: turning by it about axis reaches `to`.
    if (std::fabs(c.expectedSigned) < 180.0f) {
      Vec3 turned = Rotate(AngleAxis(SignedAngle(c.from, c.to, c.axis), c.axis), c.from);
      EXPECT_TRUE(VecNear(Normalized(turned), Normalized(c.to), 1e-5f));
    }
  }
  // The angle is about 0.0057 degrees. Its cosine differs from 1 by only 5e-9, which float loses,
  // so an arccosine of a float dot product would miss this tolerance.
  EXPECT_NEAR(AngleBetween(Vec3(1, 0, 0), Vec3(1, 1e-4f, 0)), 1e-4 * 180 / kPi, 1e-6);
  EXPECT_EQ(AngleBetween(Zero, Right), 0.0f);
}

TEST(MathVector, RotateTowardsTurnsAndScalesWithinLimits) {
  // The vector overload takes its turn limit in radians, unlike the quaternion one, which takes
  // degrees.
  const float quarter = 0.5f * Pi;
  struct Case {
    Vec3 cur, target;
    float maxRad, maxMag;
    Vec3 expected;
  };
  // Direction and length move separately, each within its own limit. Turning Forward * 2 towards
  // Right * 5 with a length limit of 1 gives Right * 3. A negative turn limit leaves the direction
  // alone, and a zero start takes the target's direction at once and grows from length 0.
  const Case cases[] = {
      {Forward, Right, quarter * 0.5f, 0, Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f))},
      {Forward, Right, 10, 0, Right},
      {Forward * 2.0f, Right * 5.0f, 10, 1, Right * 3.0f},
      {Forward * 2.0f, Right * 5.0f, 10, 100, Right * 5.0f},
      {Forward * 4.0f, Right, quarter, 1, Right * 3.0f},
      {Forward, Right, -1, 0, Forward},
      {Zero, Right * 3.0f, 1, 2, Right * 2.0f},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(VecNear(RotateTowards(c.cur, c.target, c.maxRad, c.maxMag), c.expected, 1e-5f));

  // Opposite vectors still turn by exactly the step.
  Vec3 r = RotateTowards(Forward, Back, 0.3f, 0);
  // Opposite vectors have a zero cross product, so an axis has to be chosen, but the turn must
  // still be exactly 0.3 radians and keep the length.
  EXPECT_NEAR(AngleBetween(r, Forward), 0.3f * Rad2Deg, 1e-3);
  EXPECT_NEAR(glm::length(r), 1.0f, 1e-6f);

  // Repeated steps never overshoot and land on the target.
  Vec3 v{1, 2, -3};
  const Vec3 target{-2, 0.5f, 1};
  float angle = AngleBetween(v, target);
  int steps = 0;
  // Direction and length must both land exactly. The angle needs about 11 steps and the length,
  // from about 3.74 down to 2.29, about 15, so the length is what finishes last.
  while (v != target && steps < 100) {
    v = RotateTowards(v, target, 0.2f, 0.1f);
    float now = AngleBetween(v, target);
    EXPECT_LE(now, angle + 1e-4f);
    angle = now;
    ++steps;
  }
  EXPECT_EQ(v, target);
}

// ---- Smooth damp --------------------------------------------------------------------------

TEST(MathSmoothDamp, MatchesWorkedValues) {
  // Values worked through the update by hand (in double precision).
  struct Case {
    float current, target, velocity, smoothTime, dt;
    double out, velocityOut;
  };
  // These are results of the stepwise update, not of the exact curve: for the first case the curve
  // gives about 0.1752 rather than 0.1726. Replacing the update's decay term with a true
  // exponential would fail here.
  const Case cases[] = {
      {0, 10, 0, 1, 0.1f, 0.1726340616503439, 3.275788646116552},
      {5, -3, 2, 0.5f, 0.05f, 4.943787466832639, -3.9309463753398632},
      {0, 10, 0, 0.3f, 0.5f, 7.641129032258064, 12.096774193548388},
  };
  for (const Case& c : cases) {
    // SmoothDamp changes the velocity through its argument, so each case works on a copy and
    // checks it afterwards.
    float v = c.velocity;
    float out = SmoothDamp(c.current, c.target, v, c.smoothTime, c.dt);
    EXPECT_NEAR(out, c.out, 1e-5);
    EXPECT_NEAR(v, c.velocityOut, 1e-5);

    // The vector form moving along one line agrees with the scalar form.
    const Vec3 dir = glm::normalize(Vec3(1, -2, 0.5f)), base{3, 1, -2};
    Vec3 vv = dir * c.velocity;
    Vec3 outV = SmoothDamp(base + dir * c.current, base + dir * c.target, vv, c.smoothTime, c.dt);
    EXPECT_TRUE(VecNear(outV, base + dir * float(c.out), 1e-4f));
    EXPECT_TRUE(VecNear(vv, dir * float(c.velocityOut), 1e-4f));
  }
}

TEST(MathSmoothDamp, FollowsTheCriticallyDampedCurve) {
  // With small steps the result tracks x(t) = (x0 + (v0 + w x0) t) e^(-w t), w = 2 / T,
  // measured as the offset from the target.
  const double T = 0.8, w = 2.0 / T, x0 = -6.0, v0 = 1.5, target = 2.0;
  float pos = float(target + x0), vel = float(v0);
  const float dt = 1.0f / 120.0f;
  for (int i = 1; i <= 120; ++i) {
    pos = SmoothDamp(pos, float(target), vel, float(T), dt);
    // Compares at 0.25, 0.5, 0.75 and 1 second, with the velocity carried from step to step. The
    // allowance is 1% of the starting offset, or 0.06.
    if (i % 30 == 0) {
      double t = i * double(dt);
      double expected = target + (x0 + (v0 + w * x0) * t) * std::exp(-w * t);
      EXPECT_NEAR(pos, expected, 0.01 * std::fabs(x0)) << "t=" << t;
    }
  }
}

TEST(MathSmoothDamp, ConvergesWithoutOvershoot) {
  struct Case {
    float current, target, velocity, smoothTime, dt;
  };
  // The cases include a smooth time of 0, velocities pointing away from the target and steps as
  // long as the smooth time, or longer.
  const Case cases[] = {
      {0, 10, 0, 0.3f, 1.0f / 60},  {10, 0, 0, 0.3f, 1.0f / 60}, {0, 10, 50, 0.3f, 1.0f / 60},
      {0, 10, 500, 0.1f, 0.1f},     {-4, -5, -30, 1, 0.02f},     {0, 10, 0, 0, 1.0f / 60},
      {0, 10, -20, 0.5f, 0.25f},    {100, -100, 0, 2, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " v " << c.velocity);
    // Multiplying by the side makes one test serve both directions. Falling from 10 to 0 the side
    // is -1, so a position of 3 gives -3, and passing the target would give a positive number. No
    // tolerance is allowed.
    const float side = Sign(c.target - c.current);
    float pos = c.current, vel = c.velocity;
    for (int i = 0; i < 2000; ++i) {
      pos = SmoothDamp(pos, c.target, vel, c.smoothTime, c.dt);
      ASSERT_LE((pos - c.target) * side, 0.0f) << "overshot at step " << i;
    }
    EXPECT_NEAR(pos, c.target, 1e-4);
    EXPECT_NEAR(vel, 0.0f, 1e-3);
  }
}

TEST(MathSmoothDamp, StepThatWouldPassTheTargetSnapsAndStops) {
  struct Case {
    float current, target, velocity, smoothTime, dt;
  };
  // Each step would carry the value past the target without the snap.
  const Case cases[] = {
      {0, 10, 500, 0.1f, 0.1f}, {10, 0, -500, 0.1f, 0.1f}, {9.9f, 10, 40, 1, 0.05f},
      {-1, -2, -100, 0.5f, 0.1f}};
  // Exact equality, because a snap returns the target itself. In the third case a velocity of 40
  // over 0.05 covers 2 units with only 0.1 left to go. The velocity must drop to 0 as well, or the
  // next step would carry on past the target.
  for (const Case& c : cases) {
    float vel = c.velocity;
    EXPECT_EQ(SmoothDamp(c.current, c.target, vel, c.smoothTime, c.dt), c.target);
    EXPECT_EQ(vel, 0.0f);
  }
}

TEST(MathSmoothDamp, ZeroStepLeavesStateAlone) {
  float vel = 3.0f;
  // With dt = 0 any division by dt would leave an infinite or NaN velocity, so both the value and
  // the velocity have to come back unchanged.
  EXPECT_EQ(SmoothDamp(2.0f, 10.0f, vel, 0.5f, 0.0f), 2.0f);
  EXPECT_EQ(vel, 3.0f);

  Vec3 velV{1, 2, 3};
  EXPECT_TRUE(VecNear(SmoothDamp(Vec3(1, 1, 1), Vec3(5, 0, 2), velV, 0.5f, 0.0f), Vec3(1, 1, 1),
                      1e-6f));
  EXPECT_TRUE(VecNear(velV, Vec3(1, 2, 3), 1e-6f));
}

TEST(MathSmoothDamp, VectorFormSnapsWhenItWouldPassTheTarget) {
  const Vec3 target{1, 2, 3};
  Vec3 vel{400, 0, 0};
  // The velocity alone would cover 40 units in this step, against a distance of 1.
  Vec3 out = SmoothDamp(Vec3(0, 2, 3), target, vel, 0.1f, 0.1f);
  EXPECT_EQ(out, target);
  EXPECT_EQ(vel, Zero);

  // A sideways initial velocity still settles on the target.
  Vec3 pos{-5, 4, 0}, v2{0, 10, 0};
  // The starting velocity does not point along the line to the target, so the path bends. 3000
  // steps make 50 seconds, or 200 smooth times, ample for it to settle.
  for (int i = 0; i < 3000; ++i) pos = SmoothDamp(pos, target, v2, 0.25f, 1.0f / 60);
  EXPECT_TRUE(VecNear(pos, target, 1e-4f));
  EXPECT_TRUE(VecNear(v2, Zero, 1e-3f));
}

// ---- Matrices and colour ------------------------------------------------------------------

TEST(MathMatrix, TRSScalesThenRotatesThenTranslates) {
  const Vec3 pos{4, -2, 7}, scale{2, 0.5f, 3};
  const Quat rot = Euler(30, 60, -20);
  const glm::mat4 m = TRS(pos, rot, scale);
  for (Vec3 p : kProbeVectors) {
    // The expected point is built with HandEuler rather than the quaternion under test. Scaling
    // comes first, along the unrotated axes: (1, 0, 0) becomes (2, 0, 0) before it is turned and
    // moved.
    Vec3 expected = pos + HandEuler(Vec3(30, 60, -20), p * scale);
    EXPECT_TRUE(VecNear(Vec3(m * Vec4(p, 1)), expected, 1e-5f));
    // Directions ignore the translation.
    EXPECT_TRUE(VecNear(Vec3(m * Vec4(p, 0)), expected - pos, 1e-5f));
  }
  const glm::mat4 reference =
      glm::translate(glm::mat4(1), pos) * glm::mat4_cast(rot) * glm::scale(glm::mat4(1), scale);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(VecNear(Vec3(m[c]), Vec3(reference[c]), 1e-6f));
  // glm indexes by column first, so these are the w entries of the first and last columns. The
  // column comparison above covers only x, y and z.
  EXPECT_EQ(m[0][3], 0.0f);
  EXPECT_EQ(m[3][3], 1.0f);
}

TEST(MathColor, LerpClampsAndUnclampedExtrapolates) {
  const Color a{0, 0.5f, 1, 1}, b{1, 1, 0, 0};
  struct Case {
    float t;
    Color clamped, unclamped;
  };
  // At t = 2 the unclamped result is (0 + 2, 0.5 + 1, 1 - 2, 1 - 2), so channels may leave the 0
  // to 1 range. These numbers are exact in float, which allows exact comparison.
  const Case cases[] = {
      {0, a, a},
      {1, b, b},
      {0.5f, {0.5f, 0.75f, 0.5f, 0.5f}, {0.5f, 0.75f, 0.5f, 0.5f}},
      {-1, a, {-1, 0, 2, 2}},
      {2, b, {2, 1.5f, -1, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lerp(a, b, c.t), c.clamped) << c.t;
    EXPECT_EQ(LerpUnclamped(a, b, c.t), c.unclamped) << c.t;
  }
}

TEST(MathColor, EqualityComparesAllChannels) {
  const Color c{0.1f, 0.2f, 0.3f, 0.4f};
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The four inequalities below change one channel each, so a comparison that skipped a channel
  // would fail one of them.
  EXPECT_EQ(c, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_NE(c, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_NE(c, (Color{0.1f, 0.2f, 0.0f, 0.4f}));
  EXPECT_NE(c, (Color{0.1f, 0.0f, 0.3f, 0.4f}));
  EXPECT_NE(c, (Color{0.0f, 0.2f, 0.3f, 0.4f}));
  // A default colour is opaque black: alpha starts at 1, not 0.
  EXPECT_EQ(Color{}, (Color{0, 0, 0, 1}));
}

}  // namespace
}  // namespace cape
