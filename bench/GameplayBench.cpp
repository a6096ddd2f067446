// The game's own frame: the headless gameplay scene from the real assets with the traffic
// manager set to a number of people and cars, the player sprinting and weaving through the city
// and the camera dragging round. After a 10 s warm-up (during which the city fills as fast as
// places allow), one iteration is one 1/20 s frame, 20 s of play in all.
//   taskset -c 2 build/cape_bench --benchmark_filter=GameplayFrame
// Compare with build/cape_city_bench on the same core in the same sitting (the note of a change
// gives the ratio). BM_GameplayFrameDoubledCity/40/20 adds a second copy of the city's template
// far beside the first: twice the static buildings (and everything else that stands), the same
// play, so its frame shows what standing objects cost.
// Counters: the people and cars alive at the end, the buildings, colliders and bodies of the scene.
//
// BM_GameplayFrame960x540/40/20 is the window's whole frame in the same scene: the game's update
// and the drawing at medium quality, 960 x 540 offscreen, presented as the window does (the frame
// is handed to the rasteriser and finished while the next one updates). Run under llvmpipe with
// two threads for the phone-class figure:
//   LP_NUM_THREADS=2 build/cape_bench --benchmark_filter=GameplayFrame960
// cpuMsPerFrame is the processor time of every thread (the rasteriser's too) per frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchScenes.h"
#include "bench/OffscreenBench.h"
#include "platform/core/Engine.h"
#include "platform/data/Template.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/city/CityGenerator.h"
#include "platform/kit/vehicle/TrafficManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"

namespace cape {
namespace {

constexpr float kFrame = 0.05f;
constexpr int kWarmUpFrames = 200;  // 10 s
constexpr int kPlayFrames = 400;    // 20 s

// A second city from the gameplay city's template, `offset` metres east of the first.
bool AddSecondCity(float offset, benchmark::State& state) {
  std::ifstream in(std::string(CAPE_SOURCE_DIR) + "/assets/templates/City.json");
  if (!in) {
    state.SkipWithError("no templates/City.json");
    return false;
  }
  auto t = std::make_shared<Template>();
  t->file = "templates/City.json";
  t->data = Json::parse(in);
  t->data["name"] = "SecondCity";
  return Instantiate(TemplateRef{t}, Vec3(offset, 0, 0), Quat(1, 0, 0, 0)) != nullptr;
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

enum class Mode { City, DoubledCity, Drawn };

void GameplayFrame(benchmark::State& state, Mode mode) {
  const int people = static_cast<int>(state.range(0));
  const int cars = static_cast<int>(state.range(1));
  if (mode == Mode::Drawn && !bench::StartOffscreenGl(state)) return;
  Engine engine;
  if (!LoadBenchScene(engine, state, "Gameplay", kFrame, 0)) return;
  if (mode == Mode::DoubledCity && !AddSecondCity(2000, state)) return;
  TrafficManager* traffic = TrafficManager::Instance();
  if (!traffic) {
    state.SkipWithError("no traffic manager in Gameplay");
    return;
  }
  RenderSystem* rs = nullptr;
  if (mode == Mode::Drawn) {
    rs = engine.GetSystem<RenderSystem>();
    if (!rs) {
      state.SkipWithError("no render system");
      return;
    }
    rs->quality = RenderQuality::Preset(1);  // medium
  }
  // The counts of the case, not the ones the scene gives each graphics quality.
  traffic->carsByQuality.clear();
  traffic->peopleByQuality.clear();
  traffic->maxPeople = people;
  traffic->maxCars = cars;
  const float interval = traffic->spawnInterval;
  traffic->spawnInterval = 0;
  // The player sprints and weaves; the camera drags round slowly.
  VirtualInput& second = VirtualInput::Layer(2);
  VirtualInput::Layer(1).SetButtonDown("Sprint");
  int frame = 0;
  auto play = [&] {
    second.SetAxis("Camera X", std::sin(static_cast<float>(frame) * 0.05f));
    engine.Frame(kFrame);
    ++frame;
  };
  for (int i = 0; i < kWarmUpFrames; ++i) play();
  traffic->spawnInterval = interval;
  if (rs && !bench::WarmUp(*rs, state)) return;
  const double cpu0 = CpuMs();
  for (auto _ : state) {
    play();
    if (rs) rs->SubmitOffscreen(960, 540, nullptr);
  }
  if (rs) {
    rs->DrawOffscreen(960, 540, nullptr, nullptr);  // the last one in flight
    state.counters["cpuMsPerFrame"] = (CpuMs() - cpu0) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["drawCalls"] = rs->lastStats().drawCalls;
  }
  state.counters["people"] = traffic->livePeople();
  state.counters["cars"] = traffic->liveCars();
  int buildings = 0;
  for (const CityGenerator* c : engine.FindObjectsOfType<CityGenerator>()) buildings += c->buildingCount();
  state.counters["buildings"] = buildings;
  state.counters["colliders"] = static_cast<double>(PhysicsWorld::Current().colliderCount());
  state.counters["bodies"] = static_cast<double>(PhysicsWorld::Current().bodyCount());
  VirtualInput::Layer(1).SetButtonUp("Sprint");
  second.SetAxis("Camera X", 0);
}

// Arguments: people, cars.
BENCHMARK_CAPTURE(GameplayFrame, city, Mode::City)
    ->Name("BM_GameplayFrame")
    ->Args({8, 8})
    ->Args({40, 20})
    ->Args({80, 40})
    ->Iterations(kPlayFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameplayFrame, doubled, Mode::DoubledCity)
    ->Name("BM_GameplayFrameDoubledCity")
    ->Args({40, 20})
    ->Iterations(kPlayFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameplayFrame, drawn, Mode::Drawn)
    ->Name("BM_GameplayFrame960x540")
    ->Args({40, 20})
    ->Iterations(kPlayFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cape
