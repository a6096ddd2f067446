// The input router: what each ability receives from the stick and the buttons, frame by frame.
#include <gtest/gtest.h>

#include "tests/player/GrappleRig.h"
#include "tests/support/DumpedFields.h"

namespace cape::test {
namespace {

Json Routed(GrappleRig& rig, const std::string& key) { return DumpedField(*rig.player, "OtherInputs", key); }

TEST(OtherInputs, AnyStickAtAllIsAGlideWish) {
  struct Row {
    float h, v;
    bool wish;
  };
  for (const Row& r : {Row{0, 0, false}, Row{0, 0.001f, true}, Row{-0.001f, 0, true}, Row{1, 1, true}}) {
    GrappleRig rig;
    rig.Stick(r.h, r.v);
    rig.Step();
    EXPECT_EQ(rig.glide->gliding(), r.wish) << r.h << ", " << r.v;
    EXPECT_EQ(Routed(rig, "wallCrawlMove"), Json::array({r.h, 0.0f, r.v}));
  }
}

// Held over three frames: the grapple press is a pulse of its first frame, the laser stays on.
TEST(OtherInputs, Fire1IsAOneFramePulseAndFire2StaysOnWhileHeld) {
  GrappleRig rig;
  rig.Step();
  VirtualInput::Layer(1).SetButtonDown("Fire1");
  VirtualInput::Layer(1).SetButtonDown("Fire2");
  for (int frame = 0; frame < 3; ++frame) {
    rig.Step();
    EXPECT_EQ(Routed(rig, "grapple"), frame == 0) << "frame " << frame;
    EXPECT_EQ(DumpedField(*rig.player, "GrappleSystem", "grapple"), frame == 0) << "frame " << frame;
    EXPECT_EQ(Routed(rig, "startLaser"), true) << "frame " << frame;
  }
  VirtualInput::Layer(1).SetButtonUp("Fire1");
  VirtualInput::Layer(1).SetButtonUp("Fire2");
  rig.Step();
  EXPECT_EQ(Routed(rig, "startLaser"), false);
}

// One press of "Jump" reaches the grapple and the crawl as their cancel in the same frame, and
// only in that frame; it ends the pull under way.
TEST(OtherInputs, OneJumpCancelsTheGrappleAndTheCrawlTogether) {
  GrappleRig rig;
  rig.Box("Wall", Vec3(0, 15, 30.5f), Vec3(40, 30, 1), kWallsLayer);
  rig.Step(2);
  rig.Press("Fire1");
  ASSERT_TRUE(rig.grapple->isGrappling);
  rig.Step(3);
  rig.Press("Jump");
  EXPECT_EQ(Routed(rig, "cancleWithJumpButton"), true);
  EXPECT_EQ(DumpedField(*rig.player, "GrappleSystem", "cancleGrapple"), true);
  EXPECT_EQ(DumpedField(*rig.player, "WallCrawlingSystem", "cancleCrawl"), true);
  rig.Step();
  EXPECT_FALSE(rig.grapple->isGrappling);
  EXPECT_TRUE(rig.grapple->canceledByJump());
  EXPECT_EQ(DumpedField(*rig.player, "GrappleSystem", "cancleGrapple"), false);
  EXPECT_EQ(DumpedField(*rig.player, "WallCrawlingSystem", "cancleCrawl"), false);
}

}  // namespace
}  // namespace cape::test
