// A crowd of navigation agents crossing a square full of posts: one hundred agents walk between
// the two sides of a 60 m square through sixty posts, each turning back when it arrives. One
// iteration is one frame at the runner's 0.05 s; the steering looks at every post, so the cost
// grows with agents × obstacles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kit/nav/NavMeshAgent.h"
#include "platform/kit/nav/NavMeshObstacle.h"

namespace cape {
namespace {

constexpr float kFrame = 0.05f;
constexpr int kAgents = 100;
constexpr int kPosts = 60;
constexpr float kHalf = 30;  // metres from the square's centre to a side

void BM_HundredAgentsAmongSixtyPosts(benchmark::State& state) {
  Engine engine;
  engine.MakeCurrent();
  engine.scenes().CreateScene("Square");
  for (int i = 0; i < kPosts; ++i) {
    auto* post = GameObject::Create("Post " + std::to_string(i))->AddComponent<NavMeshObstacle>();
    // A jittered grid of posts over the middle of the square.
    const float x = -25 + 50.0f * static_cast<float>(i % 10) / 9 + (i % 3 - 1) * 0.7f;
    const float z = -20 + 40.0f * static_cast<float>(i / 10) / 5;
    post->transform().setPosition(Vec3(x, 0, z));
    post->radius = 0.4f + 0.1f * static_cast<float>(i % 4);
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < kAgents; ++i) {
    auto* a = GameObject::Create("Walker " + std::to_string(i))->AddComponent<NavMeshAgent>();
    const float x = -kHalf + 2 * kHalf * static_cast<float>(i) / (kAgents - 1);
    a->transform().setPosition(Vec3(x, 0, i % 2 ? kHalf : -kHalf));
    a->speed = 3.0f + 0.5f * static_cast<float>(i % 3);
    agents.push_back(a);
  }
  engine.Frame(kFrame);  // everything wakes
  for (NavMeshAgent* a : agents) {
    const Vec3 p = a->transform().position();
    a->SetDestination(Vec3(p.x, 0, -p.z));
  }
  long arrivals = 0;
  for (auto _ : state) {
    engine.Frame(kFrame);
    for (NavMeshAgent* a : agents)
      if (!a->hasPath()) {
        ++arrivals;
        const Vec3 p = a->transform().position();
        a->SetDestination(Vec3(p.x, 0, p.z > 0 ? -kHalf : kHalf));
      }
  }
  state.counters["agents"] = kAgents;
  state.counters["posts"] = kPosts;
  state.counters["arrivals"] = static_cast<double>(arrivals);
}
BENCHMARK(BM_HundredAgentsAmongSixtyPosts)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
}  // namespace cape
