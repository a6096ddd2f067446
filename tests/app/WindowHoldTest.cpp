// A window asked to close stays open, its frames running, while the runner holds it (to show
// that saved values could not be stored). Runs only where a display is available.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/Window.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

TEST(WindowHoldTest, AHeldWindowRunsFramesUntilItIsLetGo) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  test::SceneTestContext world;
  WindowOptions o;
  o.width = 160;
  o.height = 90;
  std::vector<int> frames;
  o.atFrameStart = [&](int frame) {
    frames.push_back(frame);
    if (frame == 1) world.engine.app().quitRequested = true;
  };
  int asked = 0;
  o.holdOpen = [&] { return ++asked <= 3; };
  ASSERT_EQ(RunWindowed(world.engine, o), 0);
  // Asked at the end of the quitting frame, then before each further frame: three holds run
  // two more frames.
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(asked, 4);
}

}  // namespace
}  // namespace cape
