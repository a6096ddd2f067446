// City people and police: one frame of a crowd of walking pedestrians (the person templates with
// their feeler rays, walker, animator and figure), and one road path plan of a police car.
#include <benchmark/benchmark.h>

#include <string>

#include "ai/PathFinding.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace cape {
namespace {

constexpr float kFrame = 0.05f;

struct Street {
  Engine engine;
  GameObject* player = nullptr;

  Street() {
    AudioSystem::SetHeadless(true);
    engine.MakeCurrent();
    AssetDatabase::Current().SetRoot(CAPE_SOURCE_DIR "/assets");
    engine.scenes().CreateScene("Bench");
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
    player = GameObject::Create("Player");
    player->tag = "Player";
  }
};

// `people` pedestrians in rows 2 m apart ahead of the player, walking away from him.
void BM_CrowdFrame(benchmark::State& state) {
  Street s;
  ReadContext ctx;
  const TemplateRef person = AssetDatabase::Current().LoadTemplate("templates/Pedestrian.json", ctx);
  const int people = static_cast<int>(state.range(0));
  for (int i = 0; i < people; ++i)
    Instantiate(person, Vec3(static_cast<float>(i % 8) * 2.0f - 7, 0, 5 + static_cast<float>(i / 8) * 2.0f), Quat(1, 0, 0, 0));
  for (int i = 0; i < 20; ++i) s.engine.Frame(kFrame);  // under way
  for (auto _ : state) s.engine.Frame(kFrame);
}
BENCHMARK(BM_CrowdFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// A path of 12 steps from the player along a grid of `side` x `side` linked nodes, 10 m apart
// (the overlap search, the sight lines and the walk).
void BM_PolicePathPlan(benchmark::State& state) {
  Street s;
  const int side = static_cast<int>(state.range(0));
  std::vector<GameObject*> nodes;
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      GameObject* n = GameObject::Create("Node");
      n->layer = 9;
      n->transform().setPosition(Vec3(10.0f * static_cast<float>(x), 0.5f, 10.0f * static_cast<float>(z)));
      auto* c = n->AddComponent<SphereCollider>();
      c->radius = 0.5f;
      c->isTrigger = true;
      n->AddComponent<WayPoint>();
      nodes.push_back(n);
    }
  // Each row is one lane along +X.
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
    if ((i + 1) % static_cast<std::size_t>(side) != 0) {
      nodes[i]->GetComponent<WayPoint>()->nextNode = &nodes[i + 1]->transform();
      nodes[i + 1]->GetComponent<WayPoint>()->previousNode = &nodes[i]->transform();
    }
  auto* finder = GameObject::Create("PathFinding")->AddComponent<PathFinding>();
  finder->nodeDetectionRadius = 8;
  finder->pathLength = 12;
  finder->nodeLayer = LayerMask{1 << 9};
  s.player->transform().setPosition(Vec3(3, 0, 10.0f * static_cast<float>(side / 2) + 3));
  s.engine.Frame(kFrame);
  for (auto _ : state) benchmark::DoNotOptimize(finder->GetPathNodes(&s.player->transform(), true));
}
BENCHMARK(BM_PolicePathPlan)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cape
