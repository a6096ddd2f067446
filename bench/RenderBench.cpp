// Drawing a city-like frame at 960 x 540 offscreen (Mesa's llvmpipe when there is no GPU):
// a ground, 400 buildings of one instanced box mesh, a few capsule people, a sun with or
// without shadows. Counters: frames per second, draw calls and triangles per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "bench/OffscreenBench.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// The mesh's own dimensions go in size and the stretch goes in scale. The buildings all pass size
// One and differ only in scale, so they keep a single box mesh for instancing; giving each a size
// of its own would end that.
MeshRenderer* Shape(test::SceneTestContext& w, MeshShape shape, Vec3 size, Vec3 pos, Vec3 scale, const MaterialRef& m) {
  GameObject* o = w.Spawn("Shape");
  o->transform().setPosition(pos);
  o->transform().setLocalScale(scale);
  auto* f = o->AddComponent<MeshFilter>();
  f->mesh = shape;
  f->size = size;
  auto* r = o->AddComponent<MeshRenderer>();
  r->sharedMaterial = m;
  return r;
}

// 20 x 20 blocks of 8-40 m tall buildings on a 24 m grid, streets between them.
void BuildCity(test::SceneTestContext& w) {
  GameObject* cam = w.Spawn("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({-12, 14, -30});
  cam->transform().LookAt({20, 4, 60});
  // The far plane must reach the last block. From x -12, z -30 the farthest building corners are
  // 235 m sideways and 493 m ahead, about 546 m away, so 600 clips none of them.
  cam->AddComponent<Camera>()->farClipPlane = 600;
  GameObject* sun = w.Spawn("Sun");
  sun->transform().setEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  w.Spawn("Settings")->AddComponent<RenderSettings>();

  Material ground;
  ground.color = {0.42f, 0.43f, 0.42f, 1};
  ground.pattern = MaterialPattern::Tiles;
  Shape(w, MeshShape::Plane, {600, 0, 600}, {0, 0, 200}, One, MaterialRef::Make(ground));
  // Three facade materials are made once and shared by all 400 buildings.
  std::vector<MaterialRef> facades;
  for (Color c : {Color{0.80f, 0.76f, 0.66f, 1}, Color{0.62f, 0.66f, 0.72f, 1}, Color{0.72f, 0.58f, 0.50f, 1}}) {
    Material m;
    m.color = c;
    m.pattern = MaterialPattern::Windows;
    facades.push_back(MaterialRef::Make(m));
  }
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      // The remainder runs from 0 to 8, giving heights of 8 to 40 m in 4 m steps without random
      // numbers, so each run draws the same city. For i = 1, j = 1 it is 20 % 9 = 2, hence 16 m.
      const float h = 8 + static_cast<float>((i * 7 + j * 13) % 9) * 4;
      // A 14 m footprint on the 24 m grid leaves 10 m streets, and lifting the box by half its
      // height rests it on the ground. Taking (i + j) % 3 gives neighbours along either axis
      // different facades.
      Shape(w, MeshShape::Box, One, {(i - 10) * 24.0f, h * 0.5f, j * 24.0f}, {14, h, 14}, facades[static_cast<std::size_t>((i + j) % 3)]);
    }
  Material skin;
  skin.color = {0.9f, 0.3f, 0.2f, 1};
  for (int k = 0; k < 6; ++k) Shape(w, MeshShape::Capsule, {0.6f, 1.8f, 0.6f}, {-3.0f + k * 1.5f, 0.9f, -12.0f + k}, One, MaterialRef::Make(skin));
}

void DrawCity(benchmark::State& state, bool shadows) {
  if (!bench::StartOffscreenGl(state)) return;
  test::SceneTestContext world(0.05f);
  BuildCity(world);
  world.Step();
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  // Set before the warm-up, so that the untimed frame already does the first-time shadow work of
  // this variant.
  rs.shadowsEnabled = shadows;
  if (!bench::WarmUp(rs, state)) return;
  std::vector<std::uint8_t> pixels;
  for (auto _ : state) {
    // The time covers the engine's frame as well as the drawing and the copy into pixels.
    world.engine.Frame(0.05f);
    rs.DrawToPixels(960, 540, pixels, nullptr);
  }
  // These figures describe the last frame drawn, not an average over the run.
  const RenderStats& s = rs.lastStats();
  // kIsRate divides the count by the elapsed time, wall-clock here because of UseRealTime: 50
  // iterations in 2 s read as 25.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["instances"] = s.instances;
}

void BM_CityFrame960x540Shadows(benchmark::State& state) { DrawCity(state, true); }
void BM_CityFrame960x540NoShadows(benchmark::State& state) { DrawCity(state, false); }
BENCHMARK(BM_CityFrame960x540Shadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CityFrame960x540NoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gathering the frame on the CPU alone (culling, batching, shadow casters): no GL.
void BM_CityFramePlan(benchmark::State& state) {
  test::SceneTestContext world(0.05f);
  BuildCity(world);
  world.Step();
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  // The plan is otherwise unused; DoNotOptimize stops the compiler from discarding it.
  for (auto _ : state) benchmark::DoNotOptimize(rs.BuildFramePlan(960, 540));
}
BENCHMARK(BM_CityFramePlan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cape
