// The exact ray and capsule casts against an independent reference: the first contact found by
// stepping the motion in small steps and measuring the distance from sampled points of the
// capsule's segment to the box (or to the other segment).
#include "platform/physics/ShapeCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace cape::test {
namespace {

using shapecast::SweepStart;

float PointBoxDistance(Vec3 p, Vec3 half) {
  const Vec3 q = glm::clamp(p, -half, half);
  return glm::length(p - q);
}

// Distance from the capsule's segment (centre c, along `axis`, half length h) to the box. The
// distance to a convex set is convex along the segment, so a ternary search finds its minimum.
float SegmentBoxDistance(Vec3 c, int axis, float h, Vec3 half) {
  auto at = [&](float s) {
    Vec3 p = c;
    p[axis] += s;
    return PointBoxDistance(p, half);
  };
  float lo = -h, hi = h;
  for (int i = 0; i < 60; ++i) {
    const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (at(m1) < at(m2)) hi = m2;
    else lo = m1;
  }
  return std::min({at(-h), at(h), at(0.5f * (lo + hi))});
}

// First fraction of the motion at which the capsule touches the box, or 2 for none: the first of
// 500 steps that touches, then halving the step before it.
float ReferenceSweep(Vec3 c, int axis, float h, float r, Vec3 d, Vec3 half) {
  const int steps = 500;
  auto touches = [&](float t) { return SegmentBoxDistance(c + d * t, axis, h, half) <= r; };
  for (int i = 1; i <= steps; ++i) {
    float hi = static_cast<float>(i) / steps;
    if (!touches(hi)) continue;
    float lo = static_cast<float>(i - 1) / steps;
    for (int k = 0; k < 30; ++k) {
      const float m = 0.5f * (lo + hi);
      (touches(m) ? hi : lo) = m;
    }
    return hi;
  }
  return 2;
}

TEST(ShapeCast, CapsuleBoxSweepMeetsTheBoxWhereSteppingTheMotionDoes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-4, 4), dir(-6, 6), size(0.2f, 2.5f), rad(0.1f, 0.8f);
  int hits = 0, misses = 0;
  for (int n = 0; n < 300; ++n) {
    const Vec3 half(size(rng), size(rng), size(rng));
    const int axis = n % 3;
    const float h = n % 5 == 0 ? 0.0f : size(rng) * 0.5f, r = rad(rng);
    const Vec3 c(pos(rng), pos(rng), pos(rng));
    const Vec3 d(dir(rng), dir(rng), dir(rng));
    if (SegmentBoxDistance(c, axis, h, half) <= r + 1e-3f) continue;  // start cases are below
    const float expected = ReferenceSweep(c, axis, h, r, d, half);
    float t = 2;
    Vec3 normal;
    SweepStart start;
    const bool hit = shapecast::CapsuleBoxSweep(c, axis, h, r, d, half, t, normal, &start);
    EXPECT_EQ(start, SweepStart::Clear);
    if (expected > 1) {
      EXPECT_FALSE(hit) << "case " << n << " t " << t;
      ++misses;
      continue;
    }
    ++hits;
    ASSERT_TRUE(hit) << "case " << n;
    EXPECT_NEAR(t, expected, 1e-3f / glm::length(d)) << "case " << n;
    EXPECT_NEAR(glm::length(normal), 1, 1e-4) << "case " << n;
    // The normal faces the capsule: the box lies behind it at the contact.
    EXPECT_GT(SegmentBoxDistance(c + d * t + normal * 0.05f, axis, h, half),
              SegmentBoxDistance(c + d * t, axis, h, half) + 0.02f)
        << "case " << n;
  }
  // Both kinds occur in the table.
  EXPECT_GT(hits, 40);
  EXPECT_GT(misses, 40);
}

struct StartCase {
  const char* name;
  Vec3 centre;  // capsule centre (segment along y, half 0.6, radius 0.3) against a 2 x 2 x 2 box
  Vec3 motion;
  SweepStart start;
  Vec3 normal;  // when blocked
};

class ShapeCastStart : public ::testing::TestWithParam<StartCase> {};

// A capsule resting on a box (a walker on its floor) or leaning on its side: moving further in is
// blocked at once, moving along or away is free.
TEST_P(ShapeCastStart, TouchingCapsulesAreBlockedOnlyWhenMovingIn) {
  const StartCase& c = GetParam();
  float t = 2;
  Vec3 normal(0.0f);
  SweepStart start;
  const bool hit = shapecast::CapsuleBoxSweep(c.centre, 1, 0.6f, 0.3f, c.motion, Vec3(1), t, normal, &start);
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(hit, c.start == SweepStart::Blocked || (c.start == SweepStart::Clear && t <= 1));
  if (c.start == SweepStart::Blocked) {
    EXPECT_EQ(t, 0);
    EXPECT_NEAR(glm::length(normal - c.normal), 0, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeCastStart,
    ::testing::Values(StartCase{"RestingAndFalling", {0, 1.8999f, 0}, {0.1f, -0.01f, 0}, SweepStart::Blocked, {0, 1, 0}},
                      StartCase{"RestingAndWalking", {0, 1.8999f, 0}, {0.1f, 0, 0.1f}, SweepStart::Leaving, {}},
                      StartCase{"RestingAndJumping", {0, 1.8999f, 0}, {0, 0.2f, 0}, SweepStart::Leaving, {}},
                      StartCase{"LeaningIn", {1.2999f, 0, 0}, {-0.1f, 0, 0.05f}, SweepStart::Blocked, {1, 0, 0}},
                      StartCase{"SunkIn", {0.2f, 1.3f, 0}, {0, -1, 0}, SweepStart::Blocked, {0, 1, 0}},
                      StartCase{"ClearAbove", {0, 1.95f, 0}, {0, -0.1f, 0}, SweepStart::Clear, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeCast, RayCapsuleHitsTheSideAndTheCapsAndNotFromInside) {
  const Vec3 a(0, -0.6f, 0), b(0, 0.6f, 0);
  float t;
  Vec3 n;
  // The side: from x = -5 towards +x, 10 long: meets x = -0.3 at 4.7 / 10.
  ASSERT_TRUE(shapecast::RayCapsule({-5, 0.2f, 0}, {10, 0, 0}, a, b, 0.3f, t, n));
  EXPECT_NEAR(t, 0.47f, 1e-5);
  EXPECT_NEAR(n.x, -1, 1e-5);
  // The top cap, straight down from y = 3: meets y = 0.9 at 2.1 / 4.
  ASSERT_TRUE(shapecast::RayCapsule({0, 3, 0}, {0, -4, 0}, a, b, 0.3f, t, n));
  EXPECT_NEAR(t, 2.1f / 4, 1e-5);
  EXPECT_NEAR(n.y, 1, 1e-5);
  // Passing beside the cap's rim, stopping short, starting inside: no hit.
  EXPECT_FALSE(shapecast::RayCapsule({-5, 0.85f, 0.25f}, {10, 0, 0}, a, b, 0.3f, t, n));
  EXPECT_FALSE(shapecast::RayCapsule({-5, 0, 0}, {4, 0, 0}, a, b, 0.3f, t, n));
  EXPECT_FALSE(shapecast::RayCapsule({0, 0.5f, 0}, {10, 0, 0}, a, b, 0.3f, t, n));
}

TEST(ShapeCast, ParallelCapsulesMeetAtTheSumOfTheirRadii) {
  float t;
  Vec3 n;
  const Vec3 up(0, 1, 0);
  // Side by side: centres 3 apart along x, radii 0.3 + 0.5, moving 4: contact after 2.2.
  ASSERT_TRUE(shapecast::CapsuleCapsuleSweep({0, 0, 0}, up, 0.6f, 0.3f, {4, 0, 0}, {3, 0.4f, 0}, 0.2f, 0.5f, t, n));
  EXPECT_NEAR(t, 2.2f / 4, 1e-5);
  EXPECT_NEAR(n.x, -1, 1e-5);
  // One above the other, end to end: the gap between the segments is 3 - 0.6 - 0.2 = 2.2, less 0.8.
  ASSERT_TRUE(shapecast::CapsuleCapsuleSweep({0, 0, 0}, up, 0.6f, 0.3f, {0, 2, 0}, {0, 3, 0}, 0.2f, 0.5f, t, n));
  EXPECT_NEAR(t, 1.4f / 2, 1e-5);
  // Touching and walking away is free.
  SweepStart start;
  EXPECT_FALSE(shapecast::CapsuleCapsuleSweep({0, 0, 0}, up, 0.6f, 0.3f, {-1, 0, 0}, {0.79f, 0, 0}, 0.6f, 0.5f, t, n,
                                              &start));
  EXPECT_EQ(start, SweepStart::Leaving);
}

}  // namespace
}  // namespace cape::test
