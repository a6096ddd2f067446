// One animation pass over a crowd of humanoids on the sample controller: transitions, blended
// locomotion poses written into the bone transforms, events and the IK pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"

namespace cape {
namespace {

// Each figure looks at a point during the IK pass, as the player's IK does.
class BenchLookAt : public Component {
  CAPE_COMPONENT(BenchLookAt)
public:
  void OnAnimatorIK(int) override {
    auto* a = GetComponent<Animator>();
    a->SetLookAtWeight(0.8f, 0.3f);
    a->SetLookAtPosition(transform().position() + Vec3(2, 1.6f, 4));
  }
};

struct Crowd {
  Engine engine;
  std::vector<Animator*> animators;

  explicit Crowd(int count, bool lookAt) {
    engine.MakeCurrent();
    engine.scenes().CreateScene("Bench");
    engine.GetSystem<AssetDatabase>()->SetRoot(CAPE_SOURCE_DIR "/assets");
    const AnimatorControllerRef humanoid = LoadAnimatorController("animators/Humanoid.json");
    for (int i = 0; i < count; ++i) {
      GameObject* o = GameObject::Create("Humanoid" + std::to_string(i));
      o->transform().setPosition(Vec3(static_cast<float>(i % 25) * 2, 0, static_cast<float>(i / 25) * 2));
      auto* a = o->AddComponent<Animator>();
      a->controller = humanoid;
      if (lookAt) o->AddComponent<BenchLookAt>();
      // A spread of speeds, so the blend runs between different pairs of motions.
      a->SetFloat("Forward", static_cast<float>(i % 9) * 0.25f);
      a->SetLayerWeight(1, i % 3 == 0 ? 1.0f : 0.0f);
      a->SetBool("isHoldingWeapon", i % 3 == 0);
      animators.push_back(a);
    }
  }
};

CAPE_REGISTER(BenchLookAt) {}

// range(0): humanoids; range(1): 1 with a look-at set in every IK pass.
void BM_AnimatePass(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), state.range(1) != 0);
  auto* system = crowd.engine.GetSystem<AnimationSystem>();
  for (auto _ : state) system->Animate(1.0f / 30.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatePass)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cape
