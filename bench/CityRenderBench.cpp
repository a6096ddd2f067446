// The game's city as the gameplay scene builds it (templates/City.json), with 80 people standing
// on the sidewalks, 40 parked cars and the caped hero, drawn at 960 x 540 offscreen at each
// graphics quality. Run under llvmpipe with two threads for the phone-class figure:
//   LP_NUM_THREADS=2 build/cape_bench --benchmark_filter=GameCity
// BM_GameCity960x540 waits for each frame to be drawn before the next one is updated;
// BM_GameCityPipelined960x540 runs as the window does, which presents a frame at the next one's
// render phase: the next update runs while the rasteriser finishes the frame (at most one frame
// in flight), so its time is the frame rate the window reaches.
// Counters: draw calls, triangles and mesh copies of the last frame, the people and cars in the
// city. With CAPE_BENCH_PICTURES=DIR each quality's frame is also written to
// DIR/GameCity-low.png (-medium, -high), to check what a change does to the look.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data/Template.h"
#include "platform/render/Camera.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/Light.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "bench/OffscreenBench.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

void BuildGameCity(test::SceneTestContext& w) {
  w.UseAssets(std::string(CAPE_SOURCE_DIR) + "/assets");
  std::ifstream in(std::string(CAPE_SOURCE_DIR) + "/assets/templates/City.json");
  Json city = Json::parse(in);
  Json& fields = city["components"][0]["fields"];
  fields["peopleCount"] = 80;
  fields["parkedCars"] = 40;
  auto t = std::make_shared<Template>();
  t->file = "templates/City.json";
  t->data = city;
  Instantiate(TemplateRef{t});

  GameObject* sun = w.Spawn("Sun");
  sun->transform().setEulerAngles({50, 30, 0});
  Light* l = sun->AddComponent<Light>();
  l->intensity = 1.1f;
  w.Spawn("Settings")->AddComponent<RenderSettings>();
  GameObject* hero = w.Spawn("Hero");
  hero->AddComponent<HumanoidFigure>();
  // The orbit camera's usual place: behind and above the hero, looking down the street.
  GameObject* cam = w.Spawn("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0.5f, 2.4f, -5});
  cam->transform().LookAt({0, 1.4f, 30});
  Camera* c = cam->AddComponent<Camera>();
  c->farClipPlane = 1000;
}

void DrawGameCity(benchmark::State& state, bool pipelined) {
  if (!bench::StartOffscreenGl(state)) return;
  test::SceneTestContext world(0.05f);
  BuildGameCity(world);
  world.Step(3);
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  rs.quality = RenderQuality::Preset(static_cast<int>(state.range(0)));
  if (!bench::WarmUp(rs, state)) return;
  if (const char* dir = std::getenv("CAPE_BENCH_PICTURES")) {
    static const char* const kNames[] = {"low", "medium", "high"};
    std::vector<std::uint8_t> pixels;
    std::string why;
    const std::string path = std::string(dir) + "/GameCity-" + kNames[rs.quality.level] + ".png";
    if (!rs.DrawToPixels(960, 540, pixels, &why) || !WritePng(path, 960, 540, pixels.data(), &why)) {
      state.SkipWithError(("the picture " + path + ": " + why).c_str());
      return;
    }
  }
  // The process's processor time, every thread (llvmpipe's rasteriser threads too): on a busy
  // machine the wall time waits for other work, this does not.
  auto cpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
  };
  const double cpu0 = cpu();
  for (auto _ : state) {
    world.engine.Frame(0.05f);
    if (pipelined) rs.SubmitOffscreen(960, 540, nullptr);
    else rs.DrawOffscreen(960, 540, nullptr, nullptr);
  }
  if (pipelined) rs.DrawOffscreen(960, 540, nullptr, nullptr);  // the last one in flight
  state.counters["cpuMsPerFrame"] = (cpu() - cpu0) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  const RenderStats& s = rs.lastStats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["instances"] = s.instances;
  // What the city holds, seen or not: the 80 people and 40 cars.
  state.counters["people"] = static_cast<double>(rs.figures.Live().size()) - 1;  // less the hero
  int cars = 0;
  world.engine.scenes().activeScene()->ForEachObject([&](GameObject& g) {
    if (g.name == "ParkedCars") cars += g.transform().childCount();
  });
  state.counters["cars"] = cars;
}
// Argument: the quality level (0 low, 1 medium, 2 high).
BENCHMARK_CAPTURE(DrawGameCity, waited, false)->Name("BM_GameCity960x540")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DrawGameCity, pipelined, true)
    ->Name("BM_GameCityPipelined960x540")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cape
