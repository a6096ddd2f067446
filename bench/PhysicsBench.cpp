// The physics layer under load: raycasts against a field of static boxes, and a step of a crowd
// of capsule bodies among boxes.
#include <benchmark/benchmark.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// 400 boxes of 1..8 m height on a 20 x 20 grid with 10 m spacing, over a ground slab.
void BuildField(test::SceneTestContext& world) {
  GameObject* ground = world.Spawn("Ground");
  ground->transform().setPosition({95, -0.5f, 95});
  ground->AddComponent<BoxCollider>()->size = {220, 1, 220};
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      GameObject* o = world.Spawn("B" + std::to_string(i * 20 + j));
      const float h = 1.0f + static_cast<float>((i * 7 + j * 3) % 8);
      o->transform().setPosition({i * 10.0f, h * 0.5f, j * 10.0f});
      o->AddComponent<BoxCollider>()->size = {4, h, 4};
    }
  world.Step();
}

// Deterministic ray origins at head height inside the field, and horizontal directions.
struct Rays {
  std::vector<Vec3> origins, directions;
  Rays() {
    for (int k = 0; k < 256; ++k) {
      origins.emplace_back(5.0f + (k * 37) % 180, 1.5f, 5.0f + (k * 53) % 180);
      const float a = k * 0.7f;
      directions.emplace_back(std::sin(a), -0.05f, std::cos(a));
    }
  }
};

void BM_RaycastAmong400Boxes(benchmark::State& state) {
  test::SceneTestContext world;
  BuildField(world);
  Rays rays;
  std::size_t k = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    hits += Physics::Raycast(rays.origins[k], rays.directions[k], hit, 50.0f);
    k = (k + 1) & 255;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAmong400Boxes);

// Five rays fanned over 60 degrees, as an agent scanning for obstacles casts them.
void BM_FiveRayFanAmong400Boxes(benchmark::State& state) {
  test::SceneTestContext world;
  BuildField(world);
  Rays rays;
  std::size_t k = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    for (int r = -2; r <= 2; ++r) {
      const Vec3 d = Rotate(AngleAxis(15.0f * r, Vec3(0, 1, 0)), rays.directions[k]);
      hits += Physics::Raycast(rays.origins[k], d, hit, 20.0f);
    }
    k = (k + 1) & 255;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiveRayFanAmong400Boxes);

// A ray after code moved one object: the query first pushes moved transforms into the world.
void BM_RaycastAfterAMoveAmong400Boxes(benchmark::State& state) {
  test::SceneTestContext world;
  BuildField(world);
  GameObject* mover = world.Spawn("Mover");
  mover->AddComponent<CapsuleCollider>();
  mover->AddComponent<Rigidbody>()->isKinematic = true;
  Rays rays;
  std::size_t k = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    mover->transform().setPosition(rays.origins[k] + Vec3(1, 0, 0));
    hits += Physics::Raycast(rays.origins[k], rays.directions[k], hit, 50.0f);
    k = (k + 1) & 255;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAfterAMoveAmong400Boxes);

// One fixed step: 200 upright character capsules (rotation frozen) walking among 50 loose boxes
// on the ground of the same field.
void BM_StepOf200CapsulesAnd50Boxes(benchmark::State& state) {
  test::SceneTestContext world(0.02f);
  BuildField(world);
  std::vector<Rigidbody*> walkers;
  for (int k = 0; k < 200; ++k) {
    GameObject* o = world.Spawn("W" + std::to_string(k));
    o->transform().setPosition({5.0f + (k % 20) * 10.0f, 0.05f, 2.0f + (k / 20) * 10.0f});
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    c->center = {0, 0.9f, 0};
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = 70;
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    walkers.push_back(rb);
  }
  for (int k = 0; k < 50; ++k) {
    GameObject* o = world.Spawn("Crate" + std::to_string(k));
    o->transform().setPosition({5.0f + (k % 10) * 20.0f, 0.5f + (k % 3), 7.0f + (k / 10) * 40.0f});
    o->AddComponent<BoxCollider>()->size = {1, 1, 1};
    o->AddComponent<Rigidbody>()->mass = 20;
  }
  world.Step(10);
  int frame = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < walkers.size(); ++k) {
      const float a = 0.05f * frame + static_cast<float>(k);
      Vec3 v = walkers[k]->velocity();
      walkers[k]->setVelocity({2 * std::sin(a), v.y, 2 * std::cos(a)});
    }
    world.engine.Frame(0.02f);
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepOf200CapsulesAnd50Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cape
