// A full headless frame of the first city: the gameplay scene from the real assets (HUD, game
// manager, generated city, the player running through it, the orbit camera), stepped at the
// runner's default 0.05 s frames (two or three physics steps each). One iteration is one frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/BenchScenes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/city/CityGenerator.h"

namespace cape {
namespace {

constexpr float kFrame = 0.05f;

void BM_CityHeadlessFrame(benchmark::State& state) {
  Engine engine;
  if (!LoadBenchScene(engine, state, "Gameplay", kFrame)) return;
  // The player sprints and weaves; the camera drags round slowly.
  VirtualInput& second = VirtualInput::Layer(2);
  VirtualInput::Layer(1).SetButtonDown("Sprint");
  int frame = 0;
  for (auto _ : state) {
    second.SetAxis("Camera X", std::sin(static_cast<float>(frame) * 0.05f));
    engine.Frame(kFrame);
    ++frame;
  }
  std::size_t objects = 0;
  engine.ForEachLiveObject([&](GameObject&) { ++objects; });
  const CityGenerator* city = engine.FindObjectOfType<CityGenerator>();
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["buildings"] = city ? city->buildingCount() : 0;
  state.counters["components"] = static_cast<double>(engine.liveComponentCount());
}
BENCHMARK(BM_CityHeadlessFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cape
