// The engine core under load: a frame of many updating objects, and reading a large scene.
#include <benchmark/benchmark.h>

#include "platform/data/AssetDatabase.h"
#include "platform/data/Reflection.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// A small moving object: the typical per-frame work of a simple behaviour.
class Spinner : public Component {
  CAPE_COMPONENT(Spinner)
public:
  float degreesPerSecond = 90;
  void Update() override { transform().Rotate(Vec3(0, degreesPerSecond * Time::deltaTime(), 0)); }
};
CAPE_REGISTER(Spinner) { b.field("degreesPerSecond", &Spinner::degreesPerSecond); }

void BM_FrameOf10000UpdatingObjects(benchmark::State& state) {
  test::SceneTestContext world(0.05f);
  for (int i = 0; i < 10000; ++i) world.SpawnWith<Spinner>("S" + std::to_string(i));
  world.Step();
  for (auto _ : state) world.engine.Frame(0.05f);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000UpdatingObjects)->Unit(benchmark::kMillisecond);

void BM_LoadSceneOf10000Objects(benchmark::State& state) {
  test::TempAssets assets;
  assets.WriteProject({"Big"});
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < 100; ++i) {
    scene += std::string(i ? "," : "") + R"({"name": "Block)" + std::to_string(i) + R"(", "children": [)";
    for (int j = 0; j < 99; ++j)
      scene += std::string(j ? "," : "") + R"({"name": "B)" + std::to_string(j) + R"(", "position": [1, 2, 3], "euler": [0, 90, 0],
        "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 45}}]})";
    scene += "]}";
  }
  scene += "]}";
  assets.Write("scenes/Big.json", scene);
  test::SceneTestContext world;
  world.UseAssets(assets.dir);
  const BuildScene* big = world.engine.scenes().FindBuildScene(0);
  for (auto _ : state) world.engine.scenes().LoadSceneNow(*big);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadSceneOf10000Objects)->Unit(benchmark::kMillisecond);

// Shutting an engine down with N flat root objects (each with a component): the unload must
// stay linear in N.
void BM_ShutDownWithFlatRoots(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<test::SceneTestContext>(0.05f);
    for (int i = 0; i < n; ++i) world->SpawnWith<Spinner>("S" + std::to_string(i));
    state.ResumeTiming();
    world.reset();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_ShutDownWithFlatRoots)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity();

// GetComponent on objects that carry several components, as game code calls it every frame:
// found last of five, found first, and not there at all.
class Probe : public Component {
  CAPE_COMPONENT(Probe)
};
CAPE_REGISTER(Probe) {}
class Spinner2 : public Spinner {};  // a subclass without a registration of its own

void BM_GetComponent(benchmark::State& state) {
  test::SceneTestContext world(0.05f);
  std::vector<GameObject*> objects;
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = world.Spawn("O");
    o->AddComponent<Spinner>();
    o->AddComponent<Spinner2>();
    o->AddComponent<Spinner>();
    o->AddComponent<Spinner2>();
    if (i % 2) o->AddComponent<Probe>();
    objects.push_back(o);
  }
  std::size_t found = 0;
  for (auto _ : state) {
    for (GameObject* o : objects) {
      found += o->GetComponent<Probe>() != nullptr;
      found += o->GetComponent<Spinner>() != nullptr;
      found += o->GetComponent<Spinner2>() != nullptr;
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_GetComponent);

}  // namespace
}  // namespace cape
