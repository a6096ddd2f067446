// Particle effects simulated headless: counts over time, one-shot and looping cycles, stop.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/ParticleSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Runs particle effects in a world of fixed time steps and compares live counts, play state and
// motion with numbers worked out by hand. Most tests describe an effect as a short list of
// settings, which is copied into a component before that component joins an object, then let time
// pass and read the component back. The lists fill these members from the front, so their order
// matters and whatever is left out keeps its default. Counts that come from an emission rate are
// given a tolerance of one.
struct Emitter {
  float duration = 1;
  bool looping = true;
  float rate = 10;
  int burst = 0;
  float lifetime = 1;
  float delay = 0;
  int maxParticles = 1000;
};

// Set up before it is added, as scene data would be (it starts playing when enabled).
ParticleSystem* Make(test::SceneTestContext& w, const Emitter& e) {
  auto made = std::make_unique<ParticleSystem>();
  // Taken before the move below empties the unique_ptr. The object owns the component from then
  // on, so the returned pointer is only for use while the world lives.
  ParticleSystem* p = made.get();
  p->duration = e.duration;
  p->looping = e.looping;
  p->rateOverTime = e.rate;
  p->burstCount = e.burst;
  p->startLifetime = e.lifetime;
  p->startDelay = e.delay;
  p->maxParticles = e.maxParticles;
  p->startSpeed = 1;
  w.Spawn("Effect")->AddComponent(std::move(made));
  return p;
}

TEST(RenderParticles, CountsFollowRateLifetimeAndCycles) {
  struct Case {
    const char* what;
    Emitter e;
    float seconds;
    int alive;  // expected count, give or take one
    // A one-shot counts as playing until its last particle dies, not just until it stops emitting.
    bool playing;
  };
  // The one-shots emit 20 a second for 1 second with a lifetime of 0.5: at 0.75 s that leaves 20 *
  // 0.5 = 10, and at 1.25 s only those born after 0.75 s remain, 20 * 0.25 = 5. The looping burst
  // fires at 0, 1, 2 and 3 s, so 4 * 5 = 20. With a 1 second delay, 2 seconds hold 1 second of
  // emission, so 10.
  const Case cases[] = {
      {"steady state of a looping emitter: rate x lifetime", {2, true, 10, 0, 1}, 3, 10, true},
      {"one-shot while it emits", {1, false, 20, 0, 0.5f}, 0.75f, 10, true},
      {"one-shot after its last particle died", {1, false, 20, 0, 0.5f}, 2, 0, false},
      {"one-shot done emitting but particles alive", {1, false, 20, 0, 0.5f}, 1.25f, 5, true},
      {"a burst at the start", {0.2f, false, 0, 30, 1}, 0.05f, 30, true},
      {"a burst, then nothing", {0.2f, false, 0, 30, 1}, 1.5f, 0, false},
      {"a looping burst each cycle", {1, true, 0, 5, 10}, 3.5f, 20, true},
      {"nothing during the start delay", {1, true, 10, 0, 5, 1}, 0.5f, 0, true},
      {"emission after the delay", {5, true, 10, 0, 5, 1}, 2, 10, true},
      {"the particle cap", {5, true, 100, 0, 5, 0, 7}, 1, 7, true},
  };
  for (const Case& c : cases) {
    test::SceneTestContext world(0.05f);
    ParticleSystem* p = Make(world, c.e);
    EXPECT_TRUE(p->isPlaying()) << c.what << ": plays on awake";
    world.RunSeconds(c.seconds);
    EXPECT_NEAR(p->particleCount(), c.alive, 1) << c.what;
    EXPECT_EQ(p->isPlaying(), c.playing) << c.what;
  }
}

TEST(RenderParticles, StopEndsEmissionAndLetsParticlesLiveOut) {
  test::SceneTestContext world(0.05f);
  ParticleSystem* p = Make(world, {5, true, 20, 0, 1});
  world.RunSeconds(2);
  const int before = p->particleCount();
  EXPECT_NEAR(before, 20, 1);
  p->Stop();
  // Unlike a one-shot that has run out, a stopped system is no longer playing at once, though some
  // 20 particles are still alive.
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(p->isEmitting());
  world.RunSeconds(0.5f);
  EXPECT_NEAR(p->particleCount(), 10, 1) << "the older half has died, nothing new";
  // Brings the time since the stop to 1.1 s, past the 1 second lifetime, so the count below can be
  // exactly zero.
  world.RunSeconds(0.6f);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->IsAlive());

  p->Play();
  EXPECT_TRUE(p->isPlaying());
  world.RunSeconds(0.5f);
  // Playing after a stop starts the clock from zero; the 2 seconds of the first run do not count.
  const float t = p->time();
  EXPECT_NEAR(t, 0.5f, 1e-3f);
  p->Play();  // already playing: carries on
  EXPECT_NEAR(p->time(), t, 1e-6f);
  p->Clear();
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_TRUE(p->isPlaying());
}

TEST(RenderParticles, ScaledTimeStopsAtTimeScaleZeroUnlessUnscaled) {
  test::SceneTestContext world(0.05f);
  ParticleSystem* scaled = Make(world, {5, true, 10, 0, 5});
  ParticleSystem* unscaled = Make(world, {5, true, 10, 0, 5});
  unscaled->useUnscaledTime = true;
  auto* quiet = Make(world, {5, true, 10, 0, 5});
  // Adding it has already started it, so it must be stopped as well as have its flag cleared.
  quiet->Stop();
  quiet->playOnAwake = false;
  world.engine.time().timeScale = 0;
  world.RunSeconds(1);
  // The unscaled twin emits 10 * 1 s = 10 in the same run, and its lifetime of 5 s means none have
  // died yet.
  EXPECT_EQ(scaled->particleCount(), 0);
  EXPECT_NEAR(unscaled->particleCount(), 10, 1);
  EXPECT_EQ(quiet->particleCount(), 0);
  quiet->gameObject().SetActive(false);
  quiet->gameObject().SetActive(true);
  EXPECT_FALSE(quiet->isPlaying()) << "without playOnAwake, enabling does not start it";
}

TEST(RenderParticles, GravityFollowsTheBallisticArc) {
  test::SceneTestContext world(0.02f);
  ParticleSystem* p = Make(world, {10, false, 0, 1, 10});
  // These can still be set after adding because the single particle is born in the first step.
  // Zero speed leaves gravity as the only thing that moves it.
  p->startSpeed = 0;
  p->gravityModifier = 1;
  p->worldSpace = true;
  world.Step();  // the burst
  ASSERT_EQ(p->particleCount(), 1);
  const float y0 = p->particles()[0].position.y;
  world.RunSeconds(1);
  const Particle& q = p->particles()[0];
  EXPECT_NEAR(q.velocity.y, -9.81f, 0.05f);
  // The exact fall is 4.905. Moving in steps of 0.02 s can miss that by about 9.81 * 0.02 / 2 =
  // 0.1, which the tolerance covers.
  EXPECT_NEAR(q.position.y - y0, -0.5f * 9.81f, 0.15f);
}

TEST(RenderParticles, PresetsSetTheirNumbersAndUnknownNamesAreErrors) {
  test::SceneTestContext world(0.05f);
  auto* p = world.SpawnWith<ParticleSystem>();
  p->ApplyPreset("explosion");
  EXPECT_EQ(p->preset, ParticlePreset::Explosion);
  EXPECT_FALSE(p->looping);
  EXPECT_GT(p->burstCount, 0);
  EXPECT_TRUE(LookOf(p->preset).additive);
  // By name, an unknown preset is ignored, whereas the field reader below throws for one.
  p->ApplyPreset("no such preset");
  EXPECT_EQ(p->preset, ParticlePreset::Explosion) << "an unknown name changes nothing";

  ReadContext ctx;
  ctx.file = "fx.json";
  ctx.pointer = "/objects/0/components/0/fields/preset";
  ParticlePreset v = ParticlePreset::None;
  FieldCodec<ParticlePreset>::Read(Json("smoke"), v, ctx);
  EXPECT_EQ(v, ParticlePreset::Smoke);
  EXPECT_THROW(FieldCodec<ParticlePreset>::Read(Json("steam"), v, ctx), DataError);
  EXPECT_EQ(FieldCodec<ParticlePreset>::Write(ParticlePreset::Muzzle), Json("muzzle"));
}

}  // namespace
}  // namespace cape
