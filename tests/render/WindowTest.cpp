// The desktop window's frame loop (runs only where a display is available).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include <unistd.h>

#include "platform/app/Window.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

TEST(RenderWindow, RunsFramesUntilTheGameQuits) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  test::SceneTestContext world;
  GameObject* cam = world.Spawn("Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0, 1, -5});
  cam->AddComponent<Camera>();
  GameObject* box = world.Spawn("Box");
  box->AddComponent<MeshFilter>();
  box->AddComponent<MeshRenderer>();

  WindowOptions o;
  o.width = 320;
  o.height = 180;
  std::vector<int> frames;
  const std::string shot = (std::filesystem::temp_directory_path() / ("cape-window-shot-" + std::to_string(getpid()) + ".png")).string();
  std::filesystem::remove(shot);
  bool saved = false;
  o.atFrameStart = [&](int frame) {
    frames.push_back(frame);
    // With a window open, pictures come from its context, at any size.
    if (frame == 2) saved = SaveScreenshot(shot, 200, 100, nullptr);
    if (frame == 3) world.engine.app().quitRequested = true;
  };
  int events = 0;
  o.onEvent = [&](const SDL_Event&) { ++events; };
  const std::uint64_t before = world.engine.time().frameCount;
  ASSERT_EQ(RunWindowed(world.engine, o), 0);
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3})) << "the frame that asked to quit still finishes";
  EXPECT_EQ(world.engine.time().frameCount - before, 4u);
  EXPECT_TRUE(saved);
  EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0, 100u);
  std::filesystem::remove(shot);
  EXPECT_GT(events, 0) << "a new window reports at least its own appearance";
  const RenderStats& s = world.engine.GetSystem<RenderSystem>()->lastStats();
  EXPECT_GE(s.drawCalls, 2) << "the sky and the box were drawn";
  EXPECT_FALSE(world.engine.GetSystem<RenderSystem>()->hasDisplay()) << "closing the window detaches the renderer";
  EXPECT_FALSE(CurrentWindowMetrics().open);
}

// The window presents each frame at the next one's render phase (the game updates while the
// rasteriser finishes the frame before): nothing to present at the first frame, then one
// present before each frame's drawing; closing the window takes the hook away.
TEST(RenderWindow, PresentsEachFrameAtTheNextOnesRenderPhase) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  test::SceneTestContext world;
  GameObject* cam = world.Spawn("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  WindowOptions o;
  o.width = 160;
  o.height = 90;
  std::vector<int> presentedIn;
  int frameNow = -1;
  o.atFrameStart = [&](int frame) {
    frameNow = frame;
    if (frame == 0) {
      ASSERT_TRUE(rs.presentPrevious) << "the window hands the renderer its present";
      rs.presentPrevious = [&presentedIn, &frameNow, present = rs.presentPrevious] {
        presentedIn.push_back(frameNow);
        present();
      };
    }
    if (frame == 3) world.engine.app().quitRequested = true;
  };
  ASSERT_EQ(RunWindowed(world.engine, o), 0);
  EXPECT_EQ(presentedIn, (std::vector<int>{1, 2, 3})) << "each frame after the first presents the one before";
  EXPECT_FALSE(rs.presentPrevious) << "the closed window's present is gone";
}

}  // namespace
}  // namespace cape
