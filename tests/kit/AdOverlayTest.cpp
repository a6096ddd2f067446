// A full-screen ad and the scenes: one shown while the next scene loads (a loading screen's
// interstitial) stays up over it; any scene the player goes to after that ends it, as closing does.
#include <gtest/gtest.h>

#include "platform/kit/ads/AdNetworks.h"
#include "platform/ui/Button.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

TEST(AdOverlay, AFullScreenAdOutlivesTheLoadUnderWayButNotTheNextSceneChange) {
  test::TempAssets assets;
  assets.WriteProject({"Loading", "Game"});
  assets.Write("scenes/Loading.json", R"({"objects": [{"name": "Cover"}]})");
  assets.Write("scenes/Game.json", R"({"objects": [{"name": "City"}]})");
  test::SceneTestContext world(0.05f);
  world.UseAssets(assets.dir);
  SceneManager& scenes = world.engine.scenes();
  scenes.LoadSceneNow(*scenes.FindBuildScene(0));
  world.Step();
  AdNetworks& net = AdNetworks::Current();
  int closed = 0;
  auto show = [&] { return net.ShowFullScreen(FullScreenAd{"Admob", "An ad", "", false, &net.admob, {}, [&](bool) { ++closed; }}); };

  // Shown as the loading screen starts the next scene: it stays up over that scene.
  scenes.LoadSceneAsync(1);
  ASSERT_TRUE(show());
  for (int i = 0; i < 10 && scenes.activeScene()->name() != "Game"; ++i) world.Step();
  ASSERT_EQ(scenes.activeScene()->name(), "Game");
  world.Step();
  EXPECT_TRUE(net.fullScreenShowing());
  EXPECT_NE(world.engine.FindObject("/AdFullScreen"), nullptr);
  EXPECT_EQ(closed, 0);

  // The player restarts (the pause menu) with the ad still up: it ends with the scene.
  scenes.LoadScene(1);
  world.Step(2);
  EXPECT_FALSE(net.fullScreenShowing());
  EXPECT_EQ(world.engine.FindObject("/AdFullScreen"), nullptr) << "its page went too";
  EXPECT_EQ(closed, 1) << "ended as a close, once";

  // One shown in a scene that stays: nothing ends it but its close button.
  ASSERT_TRUE(show());
  world.Step(3);
  EXPECT_TRUE(net.fullScreenShowing());
  Button* close = world.engine.FindObject("/AdFullScreen/Page/Close")->GetComponent<Button>();
  EXPECT_TRUE(close->isCancel && close->isDefault) << "Enter and Escape close it once it may be closed";
}

}  // namespace
}  // namespace cape
