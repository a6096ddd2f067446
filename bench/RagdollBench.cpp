// Thirty ragdolls falling at once in the city: the gameplay scene from the real assets with
// thirty animated people standing on the street around the player, all handed to physics in
// the same frame with a shove, then the frames of their fall and settling (2.5 s at the
// runner's 0.05 s frames). One iteration is one frame of the fall; every fiftieth the people
// are put back on their feet (untimed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchScenes.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/kit/ragdoll/Ragdoll.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/HumanoidFigure.h"

namespace cape {
namespace {

constexpr float kFrame = 0.05f;
constexpr int kPeople = 30;
constexpr int kFallFrames = 50;

std::vector<Ragdoll*> SpawnPeople(Vec3 centre) {
  auto controller = AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json");
  std::vector<Ragdoll*> people;
  for (int i = 0; i < kPeople; ++i) {
    // Two rings round the centre, 4 and 7 m out, standing on whatever is below.
    const float ring = i < 12 ? 4.0f : 7.0f;
    const float angle = static_cast<float>(i) * (i < 12 ? 30.0f : 20.0f) * Deg2Rad;
    Vec3 at = centre + Vec3(std::sin(angle) * ring, 0, std::cos(angle) * ring);
    RaycastHit hit;
    if (Physics::Raycast(at + Vec3(0, 30, 0), Vec3(0, -1, 0), hit, 60)) at.y = hit.point.y;
    GameObject* o = GameObject::Create("Person " + std::to_string(i));
    o->transform().setPosition(at);
    o->transform().setRotation(Euler(0, static_cast<float>(i) * 47.0f, 0));
    o->AddComponent<Animator>()->controller = AnimatorControllerRef{controller};
    o->AddComponent<HumanoidFigure>()->style = FigureStyle::Citizen;
    people.push_back(o->AddComponent<Ragdoll>());
  }
  return people;
}

void HandOver(const std::vector<Ragdoll*>& people) {
  for (Ragdoll* r : people) {
    r->GetComponent<Animator>()->set_enabled(false);
    r->SetSimulated(true);
    // A shove at the chest, as a blow would give.
    std::vector<Rigidbody*> bodies = r->bodies();
    if (bodies.size() > 1) bodies[1]->setVelocity(r->transform().forward() * -3.0f);
  }
}

void BM_ThirtyRagdollsFalling(benchmark::State& state) {
  Engine engine;
  if (!LoadBenchScene(engine, state, "Gameplay", kFrame)) return;
  GameObject* player = engine.FindObject("/Player");
  const Vec3 centre = player ? player->transform().position() : Vec3(0.0f);

  std::vector<Ragdoll*> people;
  int frame = kFallFrames;
  double highestHips = 0;
  for (auto _ : state) {
    if (frame == kFallFrames) {
      state.PauseTiming();
      for (Ragdoll* r : people) Destroy(&r->gameObject());
      people = SpawnPeople(centre);
      engine.Frame(kFrame);  // standing, animated
      HandOver(people);
      frame = 0;
      state.ResumeTiming();
    }
    engine.Frame(kFrame);
    ++frame;
  }
  for (Ragdoll* r : people)
    if (Transform* hips = r->root()) highestHips = std::max(highestHips, static_cast<double>(hips->position().y - centre.y));
  state.counters["ragdolls"] = kPeople;
  state.counters["bodies"] = kPeople * Ragdoll::kBodyCount;
  state.counters["highestHips"] = highestHips;  // metres above the player's feet at the end
}
BENCHMARK(BM_ThirtyRagdollsFalling)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace cape
