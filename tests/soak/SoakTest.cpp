// The long soak: the gameplay scene for 100,000 frames (CAPE_SOAK_FRAMES) with a seeded random
// player who moves, turns the camera, sprints, jumps, fights, shoots, gets in and out of
// vehicles, works the helicopter's controls and touches the screen, all through the runner's
// input events. Every 100 frames each object's position must be finite; at the end the figures
// (frame times, resident memory) are printed and checked against gross faults.
//
// Not part of the normal suite: it runs only with CAPE_SOAK=1, which `CAPE_LONG=1 ./test.sh`
// sets for one run of it in the sanitizer build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/app/InputScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/physics/LayerCollisionMatrix.h"
#include "platform/storage/SavedValues.h"

namespace cape {
namespace {

namespace fs = std::filesystem;

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A seeded random player's events for `frames` frames, as a runner input file.
Json RandomPlayer(int frames, unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Json events = Json::array();
  const char* buttons[] = {"Jump", "Fire", "Fire1", "Fire2", "Fire3", "Sprint", "VehicleInteraction"};
  const char* axes[] = {"Horizontal", "Vertical", "Mouse X", "UpDown"};
  for (int f = 10; f < frames - 200; f += 20 + pick(100)) {
    switch (pick(4)) {
      case 0: {  // a button held for a moment
        const char* b = buttons[pick(7)];
        events.push_back({{"frame", f}, {"button", b}, {"state", "down"}});
        events.push_back({{"frame", f + 2 + pick(60)}, {"button", b}, {"state", "up"}});
        break;
      }
      case 1:
      case 2: {  // a stick or the mouse moved, let go later
        const char* a = axes[pick(4)];
        const double v = a[0] == 'M' ? (pick(21) - 10) * 0.5 : (pick(3) - 1);
        events.push_back({{"frame", f}, {"axis", a}, {"value", v}});
        events.push_back({{"frame", f + 10 + pick(150)}, {"axis", a}, {"value", 0}});
        break;
      }
      default: {  // a touch somewhere on the screen, dragged a little
        const double x = pick(960), y = pick(540);
        events.push_back({{"frame", f}, {"touch", 0}, {"phase", "began"}, {"x", x}, {"y", y}});
        events.push_back({{"frame", f + 3}, {"touch", 0}, {"phase", "moved"}, {"x", x + pick(60) - 30}, {"y", y + pick(60) - 30}});
        events.push_back({{"frame", f + 6 + pick(30)}, {"touch", 0}, {"phase", "ended"}, {"x", x}, {"y", y}});
        break;
      }
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const Json& a, const Json& b) { return a["frame"] < b["frame"]; });
  return Json{{"events", events}};
}

TEST(Soak, TheGameplaySceneRunsItsFramesWithARandomPlayer) {
  if (!std::getenv("CAPE_SOAK")) GTEST_SKIP() << "the long soak runs with CAPE_SOAK=1 (CAPE_LONG=1 ./test.sh)";
  const int frames = std::getenv("CAPE_SOAK_FRAMES") ? std::atoi(std::getenv("CAPE_SOAK_FRAMES")) : 100000;
  const unsigned seed = std::getenv("CAPE_SOAK_SEED") ? static_cast<unsigned>(std::atol(std::getenv("CAPE_SOAK_SEED"))) : 31;
  std::string dir = (fs::temp_directory_path() / "cape-soak-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  {
    std::ofstream(dir + "/input.json") << RandomPlayer(frames, seed).dump();
  }

  AudioSystem::SetHeadless(true);
  Engine engine;
  engine.MakeCurrent();
  engine.random().Seed(seed);
  AssetDatabase::Current().SetRoot(std::string(CAPE_SOURCE_DIR) + "/assets");
  Input::Current().ReloadAxes();
  LayerCollisionMatrix::FromProject(AssetDatabase::Current().project());
  SavedValues::Current().Open(dir + "/save");
  const InputScript script = InputScript::Load(dir + "/input.json");
  engine.scenes().LoadSceneNow(*engine.scenes().FindBuildScene("Gameplay"));

  std::size_t next = 0;
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(frames));
  long rssEarly = 0, rssPeak = 0;
  for (int frame = 0; frame < frames; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    engine.Frame(0.02f, [&] {
      while (next < script.events.size() && script.events[next].frame == frame) {
        const InputEvent& ev = script.events[next++];
        ReadContext ctx;
        ctx.file = script.file;
        ctx.pointer = ev.pointer;
        if (const InputEventHandler* h = FindInputEventHandler(ev.kind)) (*h)(engine, ev, ctx);
      }
    });
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (frame % 100 == 0) {
      std::string bad;
      engine.ForEachLiveObject([&](GameObject& o) {
        const Vec3 p = o.transform().position();
        if (bad.empty() && !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) bad = o.path();
      });
      ASSERT_TRUE(bad.empty()) << bad << " is not at a finite position at frame " << frame;
    }
    if (frame % 1000 == 0) {
      const long rss = ResidentKb();
      rssPeak = std::max(rssPeak, rss);
      if (rssEarly == 0 && frame >= frames / 10) rssEarly = rss;
    }
  }
  const long rssEnd = ResidentKb();
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double total = 0;
  for (double m : ms) total += m;
  const double p99 = sorted[sorted.size() * 99 / 100], worst = sorted.back();
  std::printf("soak: %d frames, seed %u, %zu input events: frame time mean %.2f ms, p99 %.2f ms, max %.1f ms; "
              "resident memory at 10%% %ld MB, peak %ld MB, end %ld MB\n",
              frames, seed, script.events.size(), total / frames, p99, worst, rssEarly / 1024, rssPeak / 1024, rssEnd / 1024);
  // Gross faults only: a stall of seconds, or memory that keeps growing with the frames.
  EXPECT_LT(worst, 2000) << "a frame took seconds";
  if (rssEarly > 0) EXPECT_LT(rssEnd - rssEarly, 512 * 1024) << "resident memory grew by more than 512 MB";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace cape
