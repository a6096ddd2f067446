// A headless frame of the first city in a gunfight: the gameplay scene with 200 projectiles and
// 200 shell casings in flight at all times (each frame tops both back up to 200 as strikes and
// landings remove them). Projectiles leave from street level in all directions at the rifle's
// 400 m/s with continuous detection and their own sweep; casings are ejected as a gun ejects them
// and bounce on the street. One iteration is one 0.05 s frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/physics/Rigidbody.h"

namespace cape {
namespace {

constexpr float kFrame = 0.05f;
constexpr std::size_t kInFlight = 200;

// Keeps `live` at kInFlight copies of `t`, launching each new one with `launch`.
template <class Launch>
void TopUp(std::vector<Ref<GameObject>>& live, const TemplateRef& t, Launch launch) {
  std::erase_if(live, [](const Ref<GameObject>& o) { return !o; });
  while (live.size() < kInFlight) {
    GameObject* o = launch(t);
    if (!o) return;
    live.emplace_back(o);
  }
}

void BM_CityFrameWithBulletsAndShells(benchmark::State& state) {
  AudioSystem::SetHeadless(true);
  Engine engine;
  engine.MakeCurrent();
  AssetDatabase& assets = AssetDatabase::Current();
  assets.SetRoot(CAPE_SOURCE_DIR "/assets");
  const BuildScene* gameplay = engine.scenes().FindBuildScene("Gameplay");
  if (!gameplay) {
    state.SkipWithError("no Gameplay scene in the build list");
    return;
  }
  engine.scenes().LoadSceneNow(*gameplay);
  for (int i = 0; i < 10; ++i) engine.Frame(kFrame);
  ReadContext ctx;
  const TemplateRef bullet = assets.LoadTemplate("templates/Bullet.json", ctx);
  const TemplateRef shell = assets.LoadTemplate("templates/Shell.json", ctx);
  Random& random = engine.random();

  std::vector<Ref<GameObject>> bullets, shells;
  auto fire = [&](const TemplateRef& t) {
    // From a muzzle height on the crossing, level or slightly up, in any direction.
    const Vec3 from(random.Range(-6.0f, 6.0f), 1.4f, random.Range(-6.0f, 6.0f));
    const Quat aim = Euler(random.Range(-15.0f, 2.0f), random.Range(0.0f, 360.0f), 0);
    GameObject* b = Instantiate(t, from, aim);
    if (auto* rb = b->GetComponent<Rigidbody>()) rb->AddForce(Rotate(aim, Forward) * 8.0f, ForceMode::Impulse);
    Destroy(b, 2);
    return b;
  };
  auto eject = [&](const TemplateRef& t) {
    const Vec3 from(random.Range(-6.0f, 6.0f), random.Range(1.2f, 1.5f), random.Range(-6.0f, 6.0f));
    const Quat port = Euler(0, random.Range(0.0f, 360.0f), 0);
    GameObject* s = Instantiate(t, from, port);
    if (auto* rb = s->GetComponent<Rigidbody>())
      rb->AddForce(Rotate(port, Up) * 2.5f + Rotate(port, Right) * 3.0f, ForceMode::Impulse);
    Destroy(s, 4);
    return s;
  };
  double bulletSum = 0, shellSum = 0;
  for (auto _ : state) {
    TopUp(bullets, bullet, fire);
    TopUp(shells, shell, eject);
    bulletSum += static_cast<double>(bullets.size());
    shellSum += static_cast<double>(shells.size());
    engine.Frame(kFrame);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bullets"] = n > 0 ? bulletSum / n : 0;
  state.counters["shells"] = n > 0 ? shellSum / n : 0;
  state.counters["components"] = static_cast<double>(engine.liveComponentCount());
}
BENCHMARK(BM_CityFrameWithBulletsAndShells)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cape
