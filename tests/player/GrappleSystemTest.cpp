// The grapple pull: aiming, the straight pull of a fixed distance per physics step, the three
// ways it ends, the restore of the character, and wall crawling after a pull onto "Impact".
#include <gtest/gtest.h>

#include <cmath>

#include "tests/player/GrappleRig.h"

namespace cape::test {
namespace {

// A wall across the view: front face at z = frontZ, 40 wide, 30 high.
GameObject* WallAhead(GrappleRig& rig, float frontZ, int layer) {
  return rig.Box("Wall", Vec3(0, 15, frontZ + 0.5f), Vec3(40, 30, 1), layer);
}

TEST(GrappleSystem, PullsInAStraightLineAFixedDistancePerStepAndEndsWithinFive) {
  GrappleRig rig;
  WallAhead(rig, 30, kWallsLayer);
  rig.Step(3);
  const Vec3 start = rig.position();
  rig.Press("Fire1");
  ASSERT_TRUE(rig.grapple->isGrappling);
  EXPECT_TRUE(rig.animator->GetBool("grapple"));
  const Vec3 point = rig.grapple->GetGrapplePoint();
  EXPECT_NEAR(point.z, 30, 1e-3f) << "the marker sits where the view ray meets the wall";
  EXPECT_NEAR(point.y, 1.5f, 1e-3f);
  // The whole body looks at the point, pitched up a little.
  const Vec3 f = rig.player->transform().forward();
  EXPECT_NEAR(Dot(f, Normalized(point - start)), 1, 1e-4f);

  const Vec3 dir = Normalized(point - start);
  const float d0 = Distance(start, point);
  const int expectedSteps = static_cast<int>(std::ceil((d0 - GrappleSystem::kArrivalDistance) / 0.5f));
  int steps = 0;
  while (rig.grapple->isGrappling && steps < 200) {
    rig.Step();
    ++steps;
    if (!rig.grapple->isGrappling) break;
    // On the line from the start, 0.5 further each step; body and framing as a pull wants them.
    EXPECT_NEAR(Distance(rig.position(), start + dir * (0.5f * steps)), 0, 1e-3f) << "step " << steps;
    EXPECT_TRUE(rig.rb->isKinematic);
    EXPECT_EQ(static_cast<int>(rig.capsule->direction), 2);
    EXPECT_EQ(rig.orbit->targetOffset, GrappleRig::kGrappleOffset);
    EXPECT_FALSE(rig.control->enabled());
    EXPECT_FALSE(rig.animator->GetBool("OnGround"));
  }
  EXPECT_EQ(steps, expectedSteps);
  const float endDistance = Distance(rig.position(), point);
  EXPECT_LT(endDistance, 5);
  EXPECT_GE(endDistance, 4.5f);

  // The step after the pull restores the character.
  rig.Step();
  EXPECT_FALSE(rig.rb->isKinematic);
  EXPECT_EQ(static_cast<int>(rig.capsule->direction), 1);
  EXPECT_EQ(rig.orbit->targetOffset, GrappleRig::kOriginalOffset);
  EXPECT_TRUE(rig.control->enabled());
  const Vec3 e = rig.player->transform().eulerAngles();
  EXPECT_NEAR(std::fmod(e.x + 180, 360) - 180, 0, 1e-3f) << "pitch of the look-at undone";
  EXPECT_NEAR(std::fmod(e.z + 180, 360) - 180, 0, 1e-3f);
  EXPECT_FALSE(rig.crawl->crawling()) << "a plain wall layer never starts a crawl";
}

TEST(GrappleSystem, RestoreKeepsTheHeadingOfTheLookAt) {
  GrappleRig rig;
  rig.Box("Tower", Vec3(20, 15, 20), Vec3(4, 30, 4), kWallsLayer);
  rig.cameraObject->transform().LookAt(Vec3(20, 1.5f, 20));  // 45 degrees to the right
  rig.Step(2);
  rig.Press("Fire1");
  ASSERT_TRUE(rig.grapple->isGrappling);
  for (int i = 0; i < 100 && (rig.grapple->isGrappling || rig.rb->isKinematic); ++i) rig.Step();
  EXPECT_NEAR(rig.player->transform().eulerAngles().y, 45, 0.5f);
}

TEST(GrappleSystem, NothingInRangeLeavesGrappleFalse) {
  GrappleRig rig;
  WallAhead(rig, 30, kWallsLayer);
  rig.grapple->grappleRange = 20;
  rig.Step(2);
  rig.Press("Fire1");
  EXPECT_FALSE(rig.grapple->isGrappling);
  rig.Step(3);
  EXPECT_FALSE(rig.animator->GetBool("grapple"));
  EXPECT_FALSE(rig.rb->isKinematic);
  EXPECT_NEAR(rig.position().z, 0, 1e-3f);
}

TEST(GrappleSystem, PointAlreadyCloserThanFiveEndsAfterOneMove) {
  GrappleRig rig;
  WallAhead(rig, 4, kWallsLayer);
  rig.Step(2);
  const Vec3 start = rig.position();
  rig.Press("Fire1");
  ASSERT_TRUE(rig.grapple->isGrappling);
  rig.Step();
  EXPECT_FALSE(rig.grapple->isGrappling);
  EXPECT_NEAR(Distance(rig.position(), start), 0.5f, 1e-3f);
}

// A step longer than the arrival zone is wide can jump across the zone and swing past the point
// for ever: a step that would pass the point ends the pull at the zone's edge instead.
TEST(GrappleSystem, AStepThatWouldPassThePointEndsThePullShortOfIt) {
  for (float step : {7.0f, 12.0f, 40.0f}) {
    GrappleRig rig;
    WallAhead(rig, 30, kWallsLayer);
    rig.grapple->grappleMoveSpeed = step;
    rig.Step(2);
    rig.Press("Fire1");
    ASSERT_TRUE(rig.grapple->isGrappling);
    const Vec3 point = rig.grapple->GetGrapplePoint();
    int steps = 0;
    while (rig.grapple->isGrappling && steps < 20) {
      rig.Step();
      ++steps;
    }
    EXPECT_FALSE(rig.grapple->isGrappling) << "step " << step;
    EXPECT_LE(Distance(rig.position(), point), GrappleSystem::kArrivalDistance + 1e-3f) << "step " << step;
    EXPECT_LT(rig.position().z, 30 - rig.capsule->radius) << "step " << step << ": in front of the wall";
    rig.Step();
    EXPECT_FALSE(rig.rb->isKinematic) << "step " << step;
  }
}

// The marker at the grapple point is a world root made by the grapple: it leaves with the
// character (or with the grapple alone), whether or not a pull ever ran.
TEST(GrappleSystem, TheHelperGoesWithItsCharacter) {
  for (bool pulled : {false, true}) {
    for (bool wholeCharacter : {true, false}) {
      GrappleRig rig;
      WallAhead(rig, 30, kWallsLayer);
      rig.Step(2);
      if (pulled) rig.Press("Fire1");
      ASSERT_NE(rig.world.engine.FindObject("/Grapple Helper"), nullptr);
      if (wholeCharacter) Destroy(rig.player);
      else Destroy(rig.grapple);
      rig.Step();
      EXPECT_EQ(rig.world.engine.FindObject("/Grapple Helper"), nullptr)
          << (pulled ? "after a pull, " : "") << (wholeCharacter ? "character" : "grapple") << " removed";
    }
  }
}

// How a pull onto a wall ends, and whether crawling follows. The crawl probe is 2 units long;
// an arrival ends 4.5 to 5 from the wall, so only the 100x probe after a grapple reaches it.
struct EndCase {
  const char* name;
  int layer;
  const char* endWith;  // "arrive", "Jump" or "Fire1" pressed after a few steps
  bool expectCrawl;
};

const EndCase kEnds[] = {
    {"arrival on Impact crawls", kImpactLayer, "arrive", true},
    {"arrival on a plain wall does not", kWallsLayer, "arrive", false},
    {"second press on Impact crawls", kImpactLayer, "Fire1", true},
    {"jump on Impact does not", kImpactLayer, "Jump", false},
};

TEST(GrappleSystem, HowThePullEndsDecidesTheCrawl) {
  for (const auto& c : kEnds) {
    GrappleRig rig;
    WallAhead(rig, 12, c.layer);
    rig.Step(2);
    rig.Press("Fire1");
    ASSERT_TRUE(rig.grapple->isGrappling) << c.name;
    rig.Step(3);
    if (std::string(c.endWith) != "arrive") {
      rig.Press(c.endWith);  // the router's pulse; a jump is seen by the next physics step
      const Vec3 before = rig.position();
      EXPECT_NE(rig.grapple->isGrappling, std::string(c.endWith) == "Fire1") << c.name;
      rig.Step();
      if (std::string(c.endWith) == "Jump") {
        // The cancelling step still moved once; the step after it restored.
        EXPECT_NEAR(Distance(rig.position(), before), 0.5f, 1e-3f) << c.name;
        EXPECT_TRUE(rig.grapple->canceledByJump()) << c.name;
      }
    }
    for (int i = 0; i < 40 && (rig.grapple->isGrappling || rig.rb->isKinematic); ++i) rig.Step();
    rig.Step();
    EXPECT_FALSE(rig.grapple->isGrappling) << c.name;
    EXPECT_EQ(rig.crawl->crawling(), c.expectCrawl) << c.name;
    if (c.expectCrawl) {
      // Snapped onto the wall face, facing into it.
      rig.Step(10);
      EXPECT_NEAR(rig.position().z, 12 - 0.3f, 0.05f) << c.name;
      EXPECT_TRUE(rig.animator->GetBool("isCrawling")) << c.name;
    }
  }
}

TEST(GrappleSystem, JumpCancelCarriesOverToAReleaseButNotToAnArrival) {
  GrappleRig rig;
  WallAhead(rig, 12, kImpactLayer);
  rig.Step(2);
  auto settle = [&] {
    for (int i = 0; i < 40 && (rig.grapple->isGrappling || rig.rb->isKinematic); ++i) rig.Step();
    rig.Step();
  };
  // 1: cancelled with a jump.
  rig.Press("Fire1");
  rig.Step(2);
  rig.Press("Jump");
  settle();
  ASSERT_TRUE(rig.grapple->canceledByJump());
  ASSERT_FALSE(rig.crawl->crawling());
  // 2: released by a second press: the old jump flag still forbids the crawl.
  rig.Step(30);
  rig.rb->setPosition(Vec3(0, 0, 0));
  rig.rb->setVelocity(Vec3(0.0f));
  rig.player->transform().setRotation(Quat(1, 0, 0, 0));
  rig.Press("Fire1");
  ASSERT_TRUE(rig.grapple->isGrappling);
  rig.Step();
  rig.Press("Fire1");
  settle();
  EXPECT_TRUE(rig.grapple->canceledByJump());
  EXPECT_FALSE(rig.crawl->crawling());
  // 3: an arrival clears it and crawls.
  rig.Press("Fire1");
  ASSERT_TRUE(rig.grapple->isGrappling);
  settle();
  EXPECT_FALSE(rig.grapple->canceledByJump());
  EXPECT_TRUE(rig.crawl->crawling());
}

}  // namespace
}  // namespace cape::test
