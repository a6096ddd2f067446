// What the map cameras cost per frame in the gameplay scene: the city drawn at 960 x 540
// offscreen with no map camera on, with the mini-map's camera drawing into its 256 x 256 texture
// (the usual frame on foot or driving), and with the full map open (its camera drawing into the
// 960 x 540 map texture, the mini-map's off). The difference to the first is the map's cost.
// Run under llvmpipe with two threads for the phone-class figure:
//   LP_NUM_THREADS=2 build/cape_bench --benchmark_filter=MapCameras
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

#include "bench/BenchScenes.h"
#include "bench/OffscreenBench.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "ui/GameUI.h"

namespace cape {
namespace {

enum MapView { kNoMap = 0, kMiniMap = 1, kFullMap = 2 };

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

void DrawWithMapCameras(benchmark::State& state) {
  if (!bench::StartOffscreenGl(state)) return;
  Engine engine;
  if (!LoadBenchScene(engine, state, "Gameplay")) return;
  GameUI* ui = GameUI::Instance();
  if (!ui || !ui->mapUI.miniMapView || !ui->mapUI.bigMapView) {
    state.SkipWithError("the gameplay scene has no GameUI with both map cameras");
    return;
  }
  const auto view = static_cast<MapView>(state.range(0));
  if (view == kFullMap) ui->ShowBigMap(true);
  engine.Frame(0.05f);
  RenderSystem& rs = *engine.GetSystem<RenderSystem>();
  if (!bench::WarmUp(rs, state)) return;
  // Off only after the warm-up frame, which makes the mini-map's texture the raw image shows.
  if (view == kNoMap) ui->mapUI.miniMapView->set_enabled(false);
  // The process's processor time, llvmpipe's rasteriser threads included.
  const double cpu0 = ProcessCpuMs();
  for (auto _ : state) {
    engine.Frame(0.05f);
    rs.DrawOffscreen(960, 540, nullptr, nullptr);
  }
  state.counters["cpuMsPerFrame"] =
      (ProcessCpuMs() - cpu0) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  const RenderStats& s = rs.lastStats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
}
// Argument: 0 no map camera, 1 the mini-map, 2 the full map open.
BENCHMARK(DrawWithMapCameras)->Name("BM_MapCameras960x540")->Arg(kNoMap)->Arg(kMiniMap)->Arg(kFullMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cape
