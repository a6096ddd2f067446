// One frame of city traffic, physics and AI only: 40 AI cars on the ray-cast vehicle lapping
// four loops of way-point nodes, each looking ahead along its lane for what blocks it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace cape {
namespace {

struct Traffic {
  Engine engine;

  explicit Traffic(int cars) {
    engine.MakeCurrent();
    engine.scenes().CreateScene("Bench");
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
    // Four square loops of 200 m side, nodes every 10 m, ten cars on each.
    const int perLoop = (cars + 3) / 4;
    int made = 0;
    for (int loop = 0; loop < 4 && made < cars; ++loop) {
      const Vec3 o(static_cast<float>(loop) * 250.0f - 375.0f, 0, -100);
      std::vector<GameObject*> nodes;
      const Vec3 corners[4] = {o, o + Vec3(0, 0, 200), o + Vec3(200, 0, 200), o + Vec3(200, 0, 0)};
      for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 20; ++k) {
          GameObject* n = GameObject::Create("Node");
          n->transform().setPosition(corners[side] + (corners[(side + 1) % 4] - corners[side]) * (static_cast<float>(k) / 20));
          n->AddComponent<WayPoint>();
          nodes.push_back(n);
        }
      for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->GetComponent<WayPoint>()->nextNode = &nodes[(i + 1) % nodes.size()]->transform();
      for (int c = 0; c < perLoop && made < cars; ++c, ++made) {
        const std::size_t at = static_cast<std::size_t>(c) * nodes.size() / static_cast<std::size_t>(perLoop);
        GameObject* car = GameObject::Create("Car" + std::to_string(made));
        car->transform().setPosition(nodes[at]->transform().position() + Vec3(0, 0.7f, 0));
        car->transform().setRotation(LookRotation(Normalized(nodes[(at + 1) % nodes.size()]->transform().position() -
                                                             nodes[at]->transform().position())));
        auto* box = car->AddComponent<BoxCollider>();
        box->size = Vec3(1.8f, 0.7f, 4.2f);
        box->center = Vec3(0, 0.3f, 0);
        car->AddComponent<Rigidbody>()->mass = 1200;
        auto* ai = car->AddComponent<AIVehicle>();
        ai->vehicleStatus = AIVehicle::DrivenByAI;
        ai->currentNode = &nodes[(at + 1) % nodes.size()]->transform();
        car->AddComponent<CarController>();
      }
    }
    for (int i = 0; i < 100; ++i) engine.Frame(0.05f);  // up to speed
  }
};

void BM_TrafficFrame(benchmark::State& state) {
  Traffic t(static_cast<int>(state.range(0)));
  for (auto _ : state) t.engine.Frame(0.05f);  // 20 frames a second: 2-3 physics steps each
}
BENCHMARK(BM_TrafficFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cape
