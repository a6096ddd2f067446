// Gliding against its own physics: a constant sink instead of an accelerating fall, and the
// conditions that forbid it (ground, ground close below, grapple, no stick).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/player/GrappleRig.h"

namespace cape::test {
namespace {

TEST(GlidingSystem, HighAboveTheGroundSinksAtConstantSpeedLyingAlongZ) {
  GrappleRig rig(Vec3(0, 80, 0));
  rig.Stick(0, 1);
  // Airborne -> "Glide" takes the animator two crossfades; then the sink holds.
  rig.Step(40);
  ASSERT_TRUE(rig.animator->GetBool("isGliding"));
  ASSERT_TRUE(rig.animator->IsInState(0, "Glide"));
  EXPECT_EQ(static_cast<int>(rig.capsule->direction), 2);
  EXPECT_FLOAT_EQ(rig.character->m_GravityMultiplier, 1.0f);

  const float dt = 0.02f, sink = rig.glide->glidingDownwardForce, g = std::fabs(Physics::gravity().y);
  float lastY = rig.position().y, firstDrop = -1;
  for (int i = 0; i < 25; ++i) {
    rig.Step();
    const float drop = lastY - rig.position().y;
    lastY = rig.position().y;
    // The sink speed is set every step; at most one step of gravity is added before the move.
    EXPECT_GE(drop, sink * dt - 1e-4f) << "step " << i;
    EXPECT_LE(drop, (sink + g * dt) * dt + 1e-4f) << "step " << i;
    if (firstDrop < 0) firstDrop = drop;
    // A free fall would grow each drop by g dt^2 = 0.004 m; a glide keeps it.
    EXPECT_NEAR(drop, firstDrop, 2e-4f) << "step " << i;
  }
  EXPECT_TRUE(rig.animator->GetBool("isGliding"));
}

// The drift is the glide's own: glidingForwardSpeed along the facing, whether he came off a run
// (momentum) or from standing, and whatever the stick asks of the walker's air control.
TEST(GlidingSystem, DriftsAtItsOwnSpeedAlongTheFacing) {
  struct Row {
    const char* name;
    float stickH, stickV;
    Vec3 runUp;  // horizontal velocity when the glide starts, m/s
  };
  for (const Row& r : {Row{"stick ahead", 0, 1, Vec3(0.0f)}, Row{"stick sideways", 1, 0, Vec3(0.0f)},
                       Row{"off a run", 0, 1, Vec3(0, 0, 8)}}) {
    GrappleRig rig(Vec3(0, 80, 0));
    rig.player->transform().setEulerAngles(Vec3(0, 90, 0));  // facing +X
    rig.rb->setVelocity(r.runUp);
    rig.Stick(r.stickH, r.stickV);
    rig.Step(40);
    ASSERT_TRUE(rig.animator->IsInState(0, "Glide")) << r.name;
    const Vec3 before = rig.position();
    const Vec3 facing = rig.player->transform().forward();
    rig.Step(10);
    const Vec3 moved = rig.position() - before;
    const Vec3 flat(moved.x, 0, moved.z);
    const float speed = rig.glide->glidingForwardSpeed;
    EXPECT_NEAR(Dot(flat, facing) / 0.2f, speed, 0.02f * speed) << r.name;
    EXPECT_NEAR(Magnitude(flat - facing * Dot(flat, facing)), 0, 1e-3f) << r.name << ": nothing across the facing";
  }
}

// Lying down reaches half the capsule's height ahead: right in front of a wall (as just off a
// crawl) the glide waits upright, and lies down once the wall is out of the way.
TEST(GlidingSystem, LiesDownOnlyWhereThereIsRoom) {
  GrappleRig rig(Vec3(0, 50, 0));
  GameObject* wall = rig.Box("Wall", Vec3(0, 50, 0.35f + 0.5f), Vec3(20, 20, 1), kWallsLayer);
  rig.Stick(0, 1);
  rig.Step(5);
  EXPECT_EQ(static_cast<int>(rig.capsule->direction), 1);
  EXPECT_FALSE(rig.animator->GetBool("isGliding"));
  EXPECT_FLOAT_EQ(rig.character->m_GravityMultiplier, 2.0f);
  Destroy(wall);
  rig.Step(2);
  EXPECT_EQ(static_cast<int>(rig.capsule->direction), 2);
  EXPECT_TRUE(rig.animator->GetBool("isGliding"));
}

struct NoGlideCase {
  const char* name;
  float height;        // soles above the ground
  float stickV;        // movement input
  bool grappleActive;  // animator "grapple" held true
  bool expectGlide;
};

// The probe starts 0.5 above the soles and reaches 5: ground within 4.5 below the soles forbids it.
const NoGlideCase kCases[] = {
    {"standing on the ground", 0, 1, false, false},
    {"ground just within the probe", 4.3f, 1, false, false},
    {"ground just beyond the probe", 4.7f, 1, false, true},
    {"high up but no stick", 50, 0, false, false},
    {"high up on a grapple line", 50, 1, true, false},
    {"high up with the stick", 50, 1, false, true},
};

TEST(GlidingSystem, PoseAndGravityFollowTheDecisionEveryStep) {
  for (const auto& c : kCases) {
    GrappleRig rig(Vec3(0, c.height, 0));
    rig.character->m_GravityMultiplier = 5;  // whatever the data said, the glide decides
    rig.Stick(0, c.stickV);
    rig.Step();  // the router's first wish arrives after this frame's physics step
    // A few steps only: the fall must not carry the probe across the ground.
    for (int i = 0; i < 5; ++i) {
      if (c.grappleActive) rig.animator->SetBool("grapple", true);
      rig.Step();
      // The field holds the router's wish again after Update; the step's decision is on the animator.
      EXPECT_EQ(rig.animator->GetBool("isGliding"), c.expectGlide) << c.name << ", step " << i;
      EXPECT_EQ(static_cast<int>(rig.capsule->direction), c.expectGlide ? 2 : 1) << c.name;
      EXPECT_FLOAT_EQ(rig.character->m_GravityMultiplier, c.expectGlide ? 1.0f : 2.0f) << c.name;
    }
  }
}

TEST(GlidingSystem, DisabledKeepsTheLastPose) {
  GrappleRig rig(Vec3(0, 50, 0));
  rig.Stick(0, 1);
  rig.Step(3);
  ASSERT_EQ(static_cast<int>(rig.capsule->direction), 2);
  rig.glide->set_enabled(false);
  rig.Stick(0, 0);
  rig.Step(3);
  EXPECT_EQ(static_cast<int>(rig.capsule->direction), 2);
  EXPECT_FLOAT_EQ(rig.character->m_GravityMultiplier, 1.0f);
}

}  // namespace
}  // namespace cape::test
