// The window's own helpers that need no window: the frame statistics shown by F3 and the pictures
// folder F12 writes into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/app/FrameStatsOverlay.h"
#include "platform/app/Window.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

TEST(FrameStatsOverlayTest, ShowsHalfSecondAveragesOfTheFramesAndTheLastDrawnCounts) {
  FrameStatsOverlay stats;
  RenderStats drawn;
  drawn.drawCalls = 42;
  drawn.triangles = 12345;
  for (int i = 0; i < 25; ++i) stats.Record(0.02f, drawn);  // 0.5 s of 20 ms frames
  EXPECT_EQ(stats.Lines(), (std::vector<std::string>{"50 fps", "20.0 ms", "42 draw calls", "12.3k triangles"}));
  for (int i = 0; i < 10; ++i) stats.Record(0.05f, drawn);  // the next half second
  EXPECT_EQ(stats.Lines()[0], "20 fps");
  EXPECT_EQ(stats.Lines()[1], "50.0 ms");
  EXPECT_FALSE(stats.shown());
}

// Sets environment variables for one test and puts them back after it.
class Environment {
public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PicturesDirectoryTest, FollowsTheXdgUserDirectories) {
  test::TempAssets config;
  config.Write("user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  Environment env;
  env.Set("HOME", "/home/player");
  env.Set("XDG_PICTURES_DIR", std::nullopt);
  env.Set("XDG_CONFIG_HOME", config.dir);
  EXPECT_EQ(PicturesDirectory(), "/home/player/Bilder");
  env.Set("XDG_PICTURES_DIR", "/data/shots");
  EXPECT_EQ(PicturesDirectory(), "/data/shots") << "the variable wins";
  env.Set("XDG_PICTURES_DIR", std::nullopt);
  env.Set("XDG_CONFIG_HOME", config.dir + "/none");
  EXPECT_EQ(PicturesDirectory(), "/home/player/Pictures") << "without the file";
}

}  // namespace
}  // namespace cape
