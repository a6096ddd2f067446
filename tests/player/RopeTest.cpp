// The grapple rope: quality + 1 points during a pull, none the frame after; the far end runs out
// from the hand; the wave is shaped by the spring and the amplitude curve.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/player/GrappleRig.h"

namespace cape::test {
namespace {

// Distance of a point from the straight line through a and b.
float OffLine(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 d = Normalized(b - a);
  const Vec3 v = p - a;
  return Magnitude(v - d * Dot(v, d));
}

struct RopeRun {
  RopeRun() {
    rig.Box("Wall", Vec3(0, 15, 30.5f), Vec3(40, 30, 1), kWallsLayer);
    rig.Step(2);
  }
  GrappleRig rig;
};

TEST(Rope, HasQualityPlusOnePointsDuringAPullAndNoneTheFrameAfter) {
  RopeRun r;
  EXPECT_EQ(r.rig.line->positionCount(), 0);
  r.rig.Press("Fire1");
  ASSERT_TRUE(r.rig.grapple->isGrappling);
  EXPECT_EQ(r.rig.line->positionCount(), 9) << "drawn in the first frame of the pull";
  int frames = 0;
  while (r.rig.grapple->isGrappling && frames < 200) {
    EXPECT_EQ(r.rig.line->positionCount(), 9);
    r.rig.Step();
    ++frames;
  }
  EXPECT_EQ(r.rig.line->positionCount(), 0) << "gone in the frame the pull ended";
}

TEST(Rope, RunsOutFromTheHandAndStartsAtTheRightIndexFinger) {
  RopeRun r;
  r.rig.Press("Fire1");
  Transform* finger = r.rig.animator->GetBoneTransform(HumanBone::RightIndexIntermediate);
  ASSERT_NE(finger, nullptr);
  EXPECT_EQ(r.rig.grapple->ropeStartPoint.get(), finger);
  const Vec3 hand = finger->position();
  const Vec3 point = r.rig.grapple->GetGrapplePoint();
  EXPECT_NEAR(Distance(r.rig.line->GetPosition(0), hand), 0, 1e-4f);
  // First frame: the far end has covered dt x 12 = 24 % of the way (from where the hand was
  // before the look-at turned the body, hence the loose tolerance).
  const float reach = Distance(r.rig.line->GetPosition(8), hand);
  EXPECT_NEAR(reach / Distance(hand, point), 0.24f, 0.01f);
  r.rig.Step(30);
  const Vec3 far = r.rig.line->GetPosition(8);
  EXPECT_NEAR(Distance(far, r.rig.grapple->GetGrapplePoint()), 0, 0.05f) << "the end reaches the point";
}

struct WaveCase {
  const char* name;
  AnimationCurve curve;
  float waveHeight;
  bool expectWave;
};

TEST(Rope, WaveFollowsTheCurveAndDiesOutWithTheSpring) {
  const WaveCase cases[] = {
      {"flat curve waves", AnimationCurve::Constant(1), 1, true},
      {"zero curve is straight", AnimationCurve::Constant(0), 1, false},
      {"zero height is straight", AnimationCurve::Constant(1), 0, false},
  };
  for (const auto& c : cases) {
    RopeRun r;
    r.rig.rope->affectCurve = c.curve;
    r.rig.rope->waveHeight = c.waveHeight;
    r.rig.Press("Fire1");
    r.rig.Step(2);
    float maxOff = 0;
    const Vec3 a = r.rig.line->GetPosition(0), b = r.rig.line->GetPosition(8);
    for (int i = 1; i < 8; ++i) maxOff = std::max(maxOff, OffLine(r.rig.line->GetPosition(i), a, b));
    if (c.expectWave) EXPECT_GT(maxOff, 0.05f) << c.name;
    else EXPECT_LT(maxOff, 1e-3f) << c.name;
    // The ends never move off the line: sin(0) = sin(waveCount pi) = 0 for whole wave counts.
    r.rig.Step(40);  // strength 800, damper 14: the spring has settled after 0.8 s
    const Vec3 a2 = r.rig.line->GetPosition(0), b2 = r.rig.line->GetPosition(8);
    float settled = 0;
    for (int i = 1; i < 8; ++i) settled = std::max(settled, OffLine(r.rig.line->GetPosition(i), a2, b2));
    EXPECT_LT(settled, 0.02f) << c.name;
  }
}

TEST(Rope, WaveIsLargestWhereTheCurveIs) {
  RopeRun r;
  // Amplitude only near the point end of the rope.
  r.rig.rope->affectCurve = AnimationCurve::Linear(0.5f, 0, 1, 1);
  r.rig.rope->waveCount = 2;  // crest at t = 0.25 (masked by the curve), trough at t = 0.75
  r.rig.Press("Fire1");
  r.rig.Step(1);
  const Vec3 a = r.rig.line->GetPosition(0), b = r.rig.line->GetPosition(8);
  // Points up to t = 0.5 carry no wave.
  for (int i = 1; i <= 4; ++i) EXPECT_LT(OffLine(r.rig.line->GetPosition(i), a, b), 1e-3f) << i;
  EXPECT_GT(OffLine(r.rig.line->GetPosition(6), a, b), 1e-2f);
}

// The wave lies in the upright plane through the hand and the grapple point and follows the
// spring's sign: each point is lifted along that line's up (world up made square to it) by waveHeight x
// sin(t x waveCount x pi) x the spring's value.
TEST(Rope, WaveRisesAlongTheRopesUpByTheSpringsSign) {
  RopeRun r;
  r.rig.rope->waveCount = 1;  // one half wave: the largest lift in the middle, t = 0.5
  r.rig.rope->waveHeight = 0.5f;
  r.rig.Press("Fire1");
  bool sawBothSigns[2] = {false, false};
  for (int frame = 0; frame < 12; ++frame) {
    const Vec3 a = r.rig.line->GetPosition(0), b = r.rig.line->GetPosition(8);
    const Vec3 d = Normalized(r.rig.grapple->GetGrapplePoint() - a);
    const Vec3 ropeUp = Normalized(Up - d * Dot(Up, d));
    const float value = r.rig.rope->springState().Value();
    const Vec3 lift = r.rig.line->GetPosition(4) - (a + b) * 0.5f;
    EXPECT_NEAR(Distance(lift, ropeUp * (0.5f * value)), 0, 1e-3f) << "frame " << frame;
    if (std::fabs(value) > 0.01f) sawBothSigns[value > 0] = true;
    r.rig.Step();
  }
  EXPECT_TRUE(sawBothSigns[0] && sawBothSigns[1]) << "the spring swings both ways in these frames";
}

}  // namespace
}  // namespace cape::test
