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
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchScenes.h"
#include "platform/core/Engine.h"
#include "platform/data/Template.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/city/CityGenerator.h"
#include "platform/kit/vehicle/TrafficManager.h"
#include "platform/physics/PhysicsWorld.h"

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

void GameplayFrame(benchmark::State& state, bool doubledCity) {
  const int people = static_cast<int>(state.range(0));
  const int cars = static_cast<int>(state.range(1));
  Engine engine;
  if (!LoadBenchScene(engine, state, "Gameplay", kFrame, 0)) return;
  if (doubledCity && !AddSecondCity(2000, state)) return;
  TrafficManager* traffic = TrafficManager::Instance();
  if (!traffic) {
    state.SkipWithError("no traffic manager in Gameplay");
    return;
  }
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
  for (auto _ : state) play();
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
BENCHMARK_CAPTURE(GameplayFrame, city, false)
    ->Name("BM_GameplayFrame")
    ->Args({8, 8})
    ->Args({40, 20})
    ->Args({80, 40})
    ->Iterations(kPlayFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameplayFrame, doubled, true)
    ->Name("BM_GameplayFrameDoubledCity")
    ->Args({40, 20})
    ->Iterations(kPlayFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cape
