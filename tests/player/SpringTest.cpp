// The rope's damped spring against hand-worked steps and the closed-form damped oscillator.
#include <gtest/gtest.h>

#include <cmath>

#include "player/Spring.h"

namespace cape {
namespace {

struct StepCase {
  const char* name;
  float strength, damper, target, value, velocity, dt;
  float expectValue, expectVelocity;
};

// One step each, worked by hand: v' = v + (k (target - x) - d v) dt, x' = x + v' dt.
const StepCase kSteps[] = {
    // The value moves with the updated velocity (semi-implicit), so it leaves 0 at once.
    {"pull from rest", 10, 0, 1, 0, 0, 0.1f, 0.1f, 1},
    {"pull downwards", 10, 0, -2, 0, 0, 0.1f, -0.2f, -2},
    {"damping only", 0, 2, 0, 0, 5, 0.1f, 0.4f, 4},
    {"at target keeps coasting", 50, 0, 3, 3, 1, 0.5f, 3.5f, 1},
    {"spring and damper", 4, 1, 0, 1, 2, 0.5f, 0.5f, -1},
};

TEST(SpringStep, MatchesHandWorkedSteps) {
  for (const auto& c : kSteps) {
    Spring s;
    s.SetStrength(c.strength);
    s.SetDamper(c.damper);
    s.SetTarget(c.target);
    s.SetValue(c.value);
    s.SetVelocity(c.velocity);
    s.Update(c.dt);
    EXPECT_NEAR(s.Value(), c.expectValue, 1e-5f) << c.name;
    EXPECT_NEAR(s.Velocity(), c.expectVelocity, 1e-5f) << c.name;
  }
}

// Critical damping (d = 2 sqrt(k)) from x0 = 0 with v0: x(t) = v0 t e^{-w t}, w = sqrt(k).
TEST(SpringStep, SmallStepsFollowTheDampedOscillator) {
  const float k = 100, d = 20, v0 = 3, dt = 0.0005f;
  Spring s;
  s.SetStrength(k);
  s.SetDamper(d);
  s.SetVelocity(v0);
  float t = 0;
  float maxError = 0;
  for (int i = 0; i < 2000; ++i) {
    s.Update(dt);
    t += dt;
    const float exact = v0 * t * std::exp(-10 * t);
    maxError = std::max(maxError, std::fabs(s.Value() - exact));
  }
  EXPECT_LT(maxError, 2e-3f);
  // After 1 s the wave has all but died out (exact: 3 e^-10 = 1.4e-4).
  EXPECT_NEAR(s.Value(), 0, 1e-3f);
}

TEST(SpringStep, ResetClearsMotionButKeepsSettings) {
  Spring s;
  s.SetStrength(10);
  s.SetDamper(0);
  s.SetTarget(1);
  s.SetValue(0.5f);
  s.SetVelocity(7);
  s.Reset();
  EXPECT_EQ(s.Value(), 0);
  EXPECT_EQ(s.Velocity(), 0);
  // Strength and target survive: the same first step as a fresh spring pulled towards 1.
  s.Update(0.1f);
  EXPECT_NEAR(s.Value(), 0.1f, 1e-6f);
}

}  // namespace
}  // namespace cape
