// Wall crawling: attaching by walking into a wall, the snap, steering by roll, letting go with
// a jump, and climbing over the top.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/player/GrappleRig.h"

namespace cape::test {
namespace {

// Roll in degrees folded into (-180, 180].
float Roll(const GrappleRig& rig) {
  float z = rig.player->transform().eulerAngles().z;
  return z > 180 ? z - 360 : z;
}

// A thin wall (layer Walls) across +Z, front face at z = 2, `height` high.
struct CrawlFixture {
  explicit CrawlFixture(float height = 20) {
    rig.Box("Wall", Vec3(0, height / 2, 2.2f), Vec3(20, height, 0.4f), kWallsLayer);
    rig.Step(3);  // settle on the ground
  }
  // Walks into the wall until attached (at most two seconds).
  bool Attach() {
    rig.Stick(0, 1);
    for (int i = 0; i < 100 && !rig.crawl->crawling(); ++i) rig.Step();
    return rig.crawl->crawling();
  }
  GrappleRig rig;
};

TEST(WallCrawlingSystem, StandingStillAgainstAWallDoesNotAttach) {
  CrawlFixture f;
  f.rig.rb->setPosition(Vec3(0, 0, 1.4f));
  f.rig.Step(10);
  EXPECT_FALSE(f.rig.crawl->crawling());
  EXPECT_FALSE(f.rig.animator->GetBool("isCrawling"));
}

TEST(WallCrawlingSystem, WalkingIntoTheWallSnapsOntoItWithTheWalkerOff) {
  CrawlFixture f;
  ASSERT_TRUE(f.Attach());
  // Frozen in place while the snap lands: 0.3 in front of the face, facing it.
  f.rig.Stick(0, 0);
  f.rig.Step(10);
  EXPECT_NEAR(f.rig.position().z, 2 - 0.3f, 1e-3f);
  EXPECT_NEAR(Dot(f.rig.player->transform().forward(), Forward), 1, 1e-4f);
  EXPECT_FALSE(f.rig.rb->useGravity);
  EXPECT_TRUE(f.rig.rb->isKinematic) << "no stick: frozen on the wall";
  EXPECT_FALSE(f.rig.control->enabled());
  EXPECT_FALSE(f.rig.character->enabled());
  EXPECT_FALSE(f.rig.glide->enabled());
  EXPECT_EQ(f.rig.capsule->center, Vec3(0.0f));
  EXPECT_EQ(f.rig.orbit->targetOffset, GrappleRig::kCrawlOffset);
  EXPECT_TRUE(f.rig.animator->GetBool("isCrawling"));
  EXPECT_TRUE(f.rig.animator->GetBool("OnGround"));
  EXPECT_EQ(f.rig.crawl->pendingSnap(), Vec3(0.0f));
}

TEST(WallCrawlingSystem, StickUpClimbsAtCrawlSpeed) {
  CrawlFixture f;
  ASSERT_TRUE(f.Attach());
  f.rig.Step(10);
  const float y0 = f.rig.position().y;
  f.rig.Step(50);
  // 2 m/s for one second, along the body's up, which points up the wall.
  EXPECT_NEAR(f.rig.position().y - y0, 2 * 50 * 0.02f, 0.05f);
  EXPECT_NEAR(Roll(f.rig), 0, 0.5f);
  EXPECT_FALSE(f.rig.rb->isKinematic);
}

struct SteerCase {
  const char* name;
  float h, v;
  float roll;  // degrees once the lag has settled
  Vec3 heading;  // world direction of the crawl
};

const SteerCase kSteer[] = {
    {"right", 1, 0, -90, Vec3(1, 0, 0)},
    {"left", -1, 0, 90, Vec3(-1, 0, 0)},
    {"down", 0, -1, 180, Vec3(0, -1, 0)},
    {"up and right", 1, 1, -45, Normalized(Vec3(1, 1, 0))},
};

TEST(WallCrawlingSystem, TheStickSteersByRollingTheBody) {
  for (const auto& c : kSteer) {
    CrawlFixture f(40);
    ASSERT_TRUE(f.Attach()) << c.name;
    f.rig.Step(10);  // the snap lands first
    f.rig.rb->setPosition(f.rig.position() + Vec3(0, 15, 0));  // room to crawl down as well
    f.rig.Stick(c.h, c.v);
    f.rig.Step(200);  // 5 % per frame: 0.95^200 leaves nothing of the old direction
    const float roll = Roll(f.rig);
    EXPECT_NEAR(std::fabs(DeltaAngle(roll, c.roll)), 0, 1.0f) << c.name << " roll " << roll;
    const Vec3 p0 = f.rig.position();
    f.rig.Step(10);
    const Vec3 moved = f.rig.position() - p0;
    EXPECT_NEAR(Dot(Normalized(moved), c.heading), 1, 1e-3f) << c.name;
    EXPECT_TRUE(f.rig.crawl->crawling()) << c.name;
  }
}

TEST(WallCrawlingSystem, RollFollowsTheStickWithAFivePercentLag) {
  CrawlFixture f;
  ASSERT_TRUE(f.Attach());  // the attach clears the stick; it comes back next frame
  f.rig.Stick(1, 0);
  f.rig.Step(20);
  // Eased per frame from zero: smoothMove = (1 - 0.95^n) (1, 0, 0) after n frames, whose
  // direction is already (1, 0, 0), so the roll is -90 at once; the speed of the steer is in
  // how quickly the direction swings when the stick turns.
  f.rig.Stick(0, 1);
  f.rig.Step(14);
  // Now smoothMove = 0.95^14 s + (1 - 0.95^14)(0, 0, 1), s the state before the turn.
  const float a = std::pow(0.95f, 20), b = std::pow(0.95f, 14);
  const Vec3 sm = b * Vec3(1 - a, 0, 0) + (1 - b) * Vec3(0, 0, 1);
  const float expected = std::atan2(-sm.x, sm.z) * Rad2Deg;
  EXPECT_NEAR(Roll(f.rig), expected, 0.5f);
}

TEST(WallCrawlingSystem, JumpWithTheStickReleasedLetsGoOneUnitBack) {
  CrawlFixture f;
  ASSERT_TRUE(f.Attach());
  f.rig.Stick(0, 0);
  f.rig.Step(10);
  const Vec3 onWall = f.rig.position();
  f.rig.Press("Jump");
  // That frame still probes and holds; the next frame leaves.
  EXPECT_FALSE(f.rig.crawl->crawling());
  EXPECT_TRUE(f.rig.rb->isKinematic);
  f.rig.Step();
  EXPECT_NEAR(f.rig.position().z, onWall.z - 1, 0.05f);
  EXPECT_TRUE(f.rig.rb->useGravity);
  EXPECT_FALSE(f.rig.rb->isKinematic);
  EXPECT_TRUE(f.rig.control->enabled());
  EXPECT_TRUE(f.rig.character->enabled());
  EXPECT_TRUE(f.rig.glide->enabled());
  EXPECT_EQ(f.rig.orbit->targetOffset, GrappleRig::kOriginalOffset);
  EXPECT_EQ(f.rig.capsule->center, Vec3(0, 0.9f, 0));
  EXPECT_FALSE(f.rig.animator->GetBool("isCrawling"));
}

TEST(WallCrawlingSystem, JumpWithTheStickStillPushedStaysOnTheWall) {
  CrawlFixture f;
  ASSERT_TRUE(f.Attach());
  f.rig.Step(5);
  f.rig.Press("Jump");
  f.rig.Step(3);
  EXPECT_TRUE(f.rig.crawl->crawling());
}

TEST(WallCrawlingSystem, RunningOffTheTopClimbsOver) {
  // Not a multiple of the 0.04 climbed per frame: the probe is never level with the top face.
  CrawlFixture f(3.01f);
  ASSERT_TRUE(f.Attach());
  Vec3 last = f.rig.position();
  bool left = false;
  for (int i = 0; i < 200 && !left; ++i) {
    last = f.rig.position();
    const bool was = f.rig.crawl->crawling();
    f.rig.Step();
    left = !was && !f.rig.animator->GetBool("isCrawling") && f.rig.character->enabled();
  }
  ASSERT_TRUE(left);
  // Half a unit up and one forward from where the probe lost the wall, upright again.
  EXPECT_NEAR(f.rig.position().z, last.z + 1, 0.05f);
  EXPECT_NEAR(f.rig.position().y, last.y + 0.5f, 0.05f);
  EXPECT_GT(last.y, 3.01f - 0.1f) << "the probe ran past the top of the wall";
  EXPECT_NEAR(Roll(f.rig), 0, 1e-3f);
  EXPECT_GT(f.rig.position().z, 2.4f) << "past the wall's back face";
}

// Leaving the wall never puts the body into a collider: a ledge over the top of the wall, too
// high for the attaching probe one unit up, in the way of the climb over the edge; or a post
// behind the back, in the way of a jump's push.
// The body then stays where it was on the wall, upright, with the walker back on.
TEST(WallCrawlingSystem, LeavingTheWallNeverEndsInsideACollider) {
  struct Row {
    const char* name;
    Vec3 blockCentre, blockSize;
    bool jump;  // let go with a jump; else climb until the wall seems to end
  };
  const Row rows[] = {
      {"ledge over the top", Vec3(0, 5.2f, 4.2f), Vec3(20, 1.8f, 3.8f), false},
      {"post behind the back", Vec3(0, 1.5f, 0.55f), Vec3(20, 3, 0.7f), true},
  };
  for (const Row& r : rows) {
    CrawlFixture f(3.01f);
    ASSERT_TRUE(f.Attach()) << r.name;
    f.rig.Box("Block", r.blockCentre, r.blockSize, kWallsLayer);
    if (r.jump) {
      f.rig.Stick(0, 0);
      f.rig.Step(5);
      f.rig.Press("Jump");
    }
    Vec3 onWall = f.rig.position();
    bool left = false;
    for (int i = 0; i < 200 && !left; ++i) {
      onWall = f.rig.position();
      f.rig.Step();
      left = f.rig.character->enabled();
    }
    ASSERT_TRUE(left) << r.name;
    // The upright capsule (radius 0.3, 1.8 tall, on the soles), a little thinner than it is.
    const Vec3 feet = f.rig.position();
    const LayerMask scenery{(1 << kWallsLayer) | (1 << kGroundLayer)};
    EXPECT_FALSE(Physics::CheckCapsule(feet + Vec3(0, 0.3f, 0), feet + Vec3(0, 1.5f, 0), 0.27f, scenery))
        << r.name << ": inside a collider at " << feet.x << ", " << feet.y << ", " << feet.z;
    EXPECT_NEAR(Distance(feet, onWall), 0, 0.05f) << r.name << ": stays where it was";
    EXPECT_NEAR(Roll(f.rig), 0, 1e-3f) << r.name;
  }
}

}  // namespace
}  // namespace cape::test
