// A frame of the gameplay scene with its city full: the traffic manager keeps 40 traffic cars
// (each with its driver) and 80 people alive around the player, brought in as they are in play.
// Physics, AI and the rest of the frame without drawing, and the same frame drawn at 960 x 540
// offscreen (run under llvmpipe with two threads for the phone-class figure):
//   LP_NUM_THREADS=2 build/cape_bench --benchmark_filter=CityTraffic
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "bench/BenchScenes.h"
#include "bench/OffscreenBench.h"
#include "platform/core/Engine.h"
#include "platform/kit/vehicle/TrafficManager.h"
#include "platform/render/RenderSystem.h"

namespace cape {
namespace {

// Loads "Gameplay" and fills it: 40 cars and 80 people, spawned as fast as places allow.
bool FillCity(Engine& engine, benchmark::State& state) {
  if (!LoadBenchScene(engine, state, "Gameplay")) return false;
  TrafficManager* traffic = TrafficManager::Instance();
  if (!traffic) {
    state.SkipWithError("no traffic manager in Gameplay");
    return false;
  }
  traffic->maxCars = 40;
  traffic->maxPeople = 80;
  traffic->spawnInterval = 0;
  traffic->peopleDistanceMin = 10;
  traffic->spawnDistanceMin = 20;
  for (int i = 0; i < 1200 && (traffic->liveCars() < 40 || traffic->livePeople() < 80); ++i) engine.Frame(0.05f);
  for (int i = 0; i < 100; ++i) engine.Frame(0.05f);  // drivers seated, cars up to speed
  state.counters["cars"] = traffic->liveCars();
  state.counters["people"] = traffic->livePeople();
  return true;
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

void BM_CityTrafficFrame(benchmark::State& state) {
  Engine engine;
  if (!FillCity(engine, state)) return;
  for (auto _ : state) engine.Frame(0.05f);  // 20 frames a second: 2-3 physics steps each
}
BENCHMARK(BM_CityTrafficFrame)->Unit(benchmark::kMillisecond);

void BM_CityTrafficFrame960x540(benchmark::State& state) {
  if (!bench::StartOffscreenGl(state)) return;
  Engine engine;
  if (!FillCity(engine, state)) return;
  RenderSystem* rs = engine.GetSystem<RenderSystem>();
  if (!rs) {
    state.SkipWithError("no render system");
    return;
  }
  if (!bench::WarmUp(*rs, state)) return;
  const double cpu0 = CpuMs();
  for (auto _ : state) {
    engine.Frame(0.05f);
    rs->DrawOffscreen(960, 540, nullptr, nullptr);
  }
  // Processor time of every thread (llvmpipe's too): on a busy machine the wall time waits.
  state.counters["cpuMsPerFrame"] = (CpuMs() - cpu0) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_CityTrafficFrame960x540)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cape
