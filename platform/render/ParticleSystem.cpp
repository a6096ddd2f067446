/*
 * Runs one particle emitter: holds its play state, spawns particles and moves them until they die.
 * Play() only arms flags and timers; Simulate(), which the render system calls each frame for
 * registered systems, spends the delay, fires bursts, turns the rate into whole particles and
 * detects the end. Spawning goes through Emit(), which applies the cap, to EmitOne(), which draws
 * its random values from rng_. Presets act in two ways: LookOf() is consulted live for drag and
 * drawing, while ApplyPreset() overwrites the emitter's numbers once.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"

namespace cape {

namespace {
constexpr float kGravity = 9.81f;  // m/s²
// Absorbs float drift when emission over many small steps should reach a whole count.
constexpr float kCountEpsilon = 1e-3f;
}  // namespace

// None, like a value outside the enum, gives the empty name, which ParticlePresetFromName() maps
// back to None, so a plain system survives writing and reading.
std::string_view ParticlePresetName(ParticlePreset p) {
  switch (p) {
    case ParticlePreset::Wind: return "wind";
    case ParticlePreset::Muzzle: return "muzzle";
    case ParticlePreset::Sparks: return "sparks";
    case ParticlePreset::Fire: return "fire";
    case ParticlePreset::Smoke: return "smoke";
    case ParticlePreset::Explosion: return "explosion";
    case ParticlePreset::Dust: return "dust";
    case ParticlePreset::None: break;
  }
  return "";
}

// Compares against ParticlePresetName() so that each spelling exists once. The match is exact,
// case included, and a preset left out of this list cannot be read by name.
std::optional<ParticlePreset> ParticlePresetFromName(std::string_view name) {
  for (ParticlePreset p : {ParticlePreset::None, ParticlePreset::Wind, ParticlePreset::Muzzle, ParticlePreset::Sparks,
                           ParticlePreset::Fire, ParticlePreset::Smoke, ParticlePreset::Explosion, ParticlePreset::Dust})
    if (ParticlePresetName(p) == name) return p;
  return std::nullopt;
}

// Relies on ctx.Fail() not returning: the string is fetched and the optional dereferenced straight
// after the checks. The `known` text is kept by hand and has to follow the enum.
void FieldCodec<ParticlePreset>::Read(const Json& j, ParticlePreset& v, ReadContext& ctx) {
  const char* known = "\"\", wind, muzzle, sparks, fire, smoke, explosion, dust";
  if (!j.is_string()) ctx.Fail(std::string("expected a preset name (") + known + "), found " + JsonTypeName(j));
  auto p = ParticlePresetFromName(j.get<std::string>());
  if (!p) ctx.Fail("unknown particle preset \"" + j.get<std::string>() + "\" (" + known + ")");
  v = *p;
}

// Each case overrides only what differs from the ParticleLook defaults. The result is looked up
// again on every step, so changing `preset` alters particles already alive. Each end colour has
// alpha 0, and since it multiplies the birth colour, every preset fades to nothing.
ParticleLook LookOf(ParticlePreset preset) {
  ParticleLook l;
  switch (preset) {
    case ParticlePreset::None: break;
    case ParticlePreset::Wind:
      l.endColor = {1, 1, 1, 0};
      // At 12 m/s across the view this adds 12 * 0.06 = 0.72 m to the sprite's own size.
      l.stretch = 0.06f;
      break;
    case ParticlePreset::Muzzle:
      l.additive = true;
      l.endColor = {1, 0.4f, 0.1f, 0};
      l.endSize = 1.6f;
      break;
    case ParticlePreset::Sparks:
      l.additive = true;
      l.endColor = {1, 0.3f, 0.05f, 0};
      l.stretch = 0.04f;
      l.drag = 0.5f;
      break;
    case ParticlePreset::Fire:
      l.additive = true;
      l.endColor = {0.8f, 0.15f, 0.02f, 0};
      // With a lifetime of 0.8 s the colour is halfway to its end after 0.32 s instead of 0.4 s.
      l.midLife = 0.4f;
      l.endSize = 0.35f;
      l.drag = 0.5f;
      break;
    case ParticlePreset::Smoke:
      l.endColor = {0.6f, 0.6f, 0.6f, 0};
      l.endSize = 3.5f;
      l.drag = 0.3f;
      break;
    case ParticlePreset::Explosion:
      l.additive = true;
      l.endColor = {0.5f, 0.1f, 0.02f, 0};
      l.midLife = 0.3f;
      l.endSize = 2.2f;
      l.drag = 2.5f;
      break;
    case ParticlePreset::Dust:
      l.endColor = {1, 1, 1, 0};
      l.midLife = 0.3f;
      l.endSize = 2.5f;
      l.drag = 1.5f;
      break;
  }
  return l;
}

CAPE_REGISTER(ParticleSystem) {
  b.field("preset", &ParticleSystem::preset);
  b.field("duration", &ParticleSystem::duration);
  b.field("looping", &ParticleSystem::looping);
  b.field("playOnAwake", &ParticleSystem::playOnAwake);
  b.field("startDelay", &ParticleSystem::startDelay);
  b.field("startLifetime", &ParticleSystem::startLifetime);
  b.field("startSpeed", &ParticleSystem::startSpeed);
  b.field("startSize", &ParticleSystem::startSize);
  b.field("startColor", &ParticleSystem::startColor);
  b.field("variation", &ParticleSystem::variation);
  b.field("rateOverTime", &ParticleSystem::rateOverTime);
  b.field("burstCount", &ParticleSystem::burstCount);
  b.field("maxParticles", &ParticleSystem::maxParticles);
  b.field("gravityModifier", &ParticleSystem::gravityModifier);
  b.field("worldSpace", &ParticleSystem::worldSpace);
  b.field("shape", &ParticleSystem::shape);
  b.field("shapeAngle", &ParticleSystem::shapeAngle);
  b.field("shapeRadius", &ParticleSystem::shapeRadius);
  b.field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  b.field("destroyOnFinish", &ParticleSystem::destroyOnFinish);
  b.state("isPlaying", &ParticleSystem::playing_);
  // The raw flag agrees with isEmitting(), because the methods here never leave emitting_ set
  // while playing_ is clear.
  b.state("isEmitting", &ParticleSystem::emitting_);
  b.state("time", &ParticleSystem::time_);
  b.stateFn("particleCount", [](const ParticleSystem& p) { return p.particleCount(); });
  b.op("Play", &ParticleSystem::Play);
  b.op("Stop", &ParticleSystem::Stop);
  b.op("Clear", &ParticleSystem::Clear);
  b.op("Emit", &ParticleSystem::Emit);
  b.op("ApplyPreset", &ParticleSystem::ApplyPreset);
}

void ParticleSystem::Awake() {
  if (RenderSystem* rs = RenderSystem::Current()) rng_ = rs->NextParticleSeed();
  // Zero is a fixed point of xorshift: every later number would be 0 too.
  if (rng_ == 0) rng_ = 1;
}

// Being in the render system's list is what gets Simulate() called. Play() is skipped for a system
// disabled in mid-cycle, which therefore resumes where it was.
void ParticleSystem::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->particles.Add(*this);
  if (playOnAwake && !playing_) Play();
}

// Particles and timers are kept but no longer advance while the system is off the list.
void ParticleSystem::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->particles.Remove(*this);
}

// Emits nothing itself: the first burst comes from the next Simulate() that gets past the delay.
// Particles left from an earlier run stay. To restart a playing system, call Stop() first.
void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  emitting_ = true;
  burstPending_ = true;
  delayLeft_ = std::max(0.0f, startDelay.value);
  time_ = 0;
  emitDebt_ = 0;
}

// time_ and emitDebt_ keep their values until Play() resets them.
void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
  burstPending_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  // No more than there is room for: a count from data or a call never runs past maxParticles.
  const long long room = std::max(0, static_cast<int>(maxParticles)) - static_cast<long long>(particles_.size());
  // With 990 alive and a maximum of 1000, a request for 25 makes 10 and the other 15 are dropped,
  // not owed. A negative count, or a maximum lowered below the living number, makes none.
  const long long n = std::min<long long>(count, room);
  for (long long i = 0; i < n; ++i) EmitOne();
}

// An unknown name changes nothing. Delay, maximum, time source, destroyOnFinish and the running
// state are left alone for known names too.
void ParticleSystem::ApplyPreset(const std::string& name) {
  auto p = ParticlePresetFromName(name);
  if (!p) return;
  preset = *p;
  // Typical numbers: duration, looping, lifetime, speed, size, colour, rate, burst, gravity,
  // space, shape, angle, radius, variation.
  struct Numbers {
    // The rows below fill this by position, so the member order must match them.
    float duration;
    bool looping;
    float lifetime, speed, size;
    Color color;
    float rate;
    int burst;
    float gravity;
    bool world;
    ParticleShape shape;
    float angle, radius, variation;
  };
  Numbers n{};
  switch (*p) {
    // The same values as the field defaults in the class.
    case ParticlePreset::None: n = {5, true, 5, 5, 1, {1, 1, 1, 1}, 10, 0, 0, false, ParticleShape::Cone, 25, 1, 0}; break;
    case ParticlePreset::Wind: n = {1, true, 0.4f, 12, 0.05f, {1, 1, 1, 0.5f}, 40, 0, 0, false, ParticleShape::Sphere, 0, 1.5f, 0.3f}; break;
    case ParticlePreset::Muzzle: n = {0.1f, false, 0.06f, 4, 0.25f, {1, 0.85f, 0.4f, 1}, 0, 6, 0, false, ParticleShape::Cone, 15, 0.02f, 0.3f}; break;
    case ParticlePreset::Sparks: n = {0.3f, false, 0.5f, 7, 0.05f, {1, 0.8f, 0.35f, 1}, 0, 25, 1, true, ParticleShape::Cone, 35, 0.05f, 0.4f}; break;
    // Negative gravity lifts: -9.81 * -0.15 is about 1.47 m/s² upwards. At 30 per second living
    // about 0.8 s, some 24 are alive at once.
    case ParticlePreset::Fire: n = {1, true, 0.8f, 1.5f, 0.7f, {1, 0.55f, 0.15f, 1}, 30, 0, -0.15f, true, ParticleShape::Cone, 12, 0.4f, 0.3f}; break;
    case ParticlePreset::Smoke: n = {2, true, 3, 1.2f, 1, {0.35f, 0.35f, 0.35f, 0.6f}, 8, 0, -0.05f, true, ParticleShape::Cone, 15, 0.4f, 0.3f}; break;
    case ParticlePreset::Explosion: n = {0.5f, false, 1.2f, 9, 1.2f, {1, 0.7f, 0.3f, 1}, 0, 70, 0, true, ParticleShape::Sphere, 0, 0.5f, 0.4f}; break;
    case ParticlePreset::Dust: n = {0.4f, false, 1.4f, 2.5f, 0.5f, {0.62f, 0.57f, 0.5f, 0.55f}, 0, 14, 0.05f, true, ParticleShape::Cone, 70, 0.3f, 0.4f}; break;
  }
  duration = n.duration;
  looping = n.looping;
  startLifetime = n.lifetime;
  startSpeed = n.speed;
  startSize = n.size;
  startColor = n.color;
  rateOverTime = n.rate;
  burstCount = n.burst;
  gravityModifier = n.gravity;
  worldSpace = n.world;
  shape = n.shape;
  shapeAngle = n.angle;
  shapeRadius = n.radius;
  variation = n.variation;
}

float ParticleSystem::Random01() {
  // xorshift32: a small sequence of this effect's own.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles.value)) return;
  // A variation of 0.3 turns 10 into something from 7 to 13.
  auto vary = [this](float v) { return v * (1 + Clamp01(variation) * (Random01() * 2 - 1)); };
  Vec3 pos, dir;
  if (shape == ParticleShape::Sphere) {
    // Uniform in the ball: a direction and a radius by the cube root.
    const float z = Random01() * 2 - 1, a = Random01() * 2 * Pi, s = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = Vec3(s * std::cos(a), s * std::sin(a), z);
    pos = dir * (shapeRadius * std::cbrt(Random01()));
  } else {
    // The square root spreads points evenly over the disc; a plain random radius would put half of
    // them in the inner quarter of the area.
    const float r = shapeRadius * std::sqrt(Random01()), a = Random01() * 2 * Pi;
    pos = Vec3(r * std::cos(a), r * std::sin(a), 0);
    const float tilt = Clamp(shapeAngle, 0, 90) * Deg2Rad * std::sqrt(Random01()), b = Random01() * 2 * Pi;
    dir = Vec3(std::sin(tilt) * std::cos(b), std::sin(tilt) * std::sin(b), std::cos(tilt));
  }
  Particle p;
  p.velocity = dir * vary(startSpeed);
  p.position = pos;
  // World-space particles are converted once, at birth, and then ignore the emitter's movement;
  // local ones are converted when drawn.
  if (worldSpace) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(p.velocity);
  }
  // Kept above zero because drawing divides age by lifetime.
  p.lifetime = std::max(1e-3f, vary(startLifetime));
  p.size = std::max(0.0f, vary(startSize));
  p.color = startColor;
  p.spin = Random01() * 2 * Pi;
  particles_.push_back(p);
}

// Living particles move before new ones are made, so a newborn is first drawn at age 0, where it
// was emitted. With no time passing, even a pending burst waits.
void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is alive.
  const ParticleLook look = LookOf(preset);
  Vec3 g(0, -kGravity * gravityModifier, 0);
  // Local particles need gravity in the emitter's axes, or a tilted emitter would make them fall
  // sideways.
  if (!worldSpace) g = transform().InverseTransformDirection(g);
  // A drag of 2.5 over 0.1 s keeps 0.75 of the speed. The clamp stops a long step from reversing
  // the motion.
  const float keep = std::max(0.0f, 1 - look.drag * dt);
  std::size_t w = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    // Survivors are packed to the front in place, in their old order; w never passes i.
    particles_[w++] = p;
  }
  particles_.resize(w);

  if (!playing_) return;
  float left = dt;
  if (delayLeft_ > 0) {
    const float used = std::min(delayLeft_, left);
    delayLeft_ -= used;
    // Time left over after the delay goes to the first cycle: 0.1 s of delay in a 0.25 s step
    // leaves 0.15 s of emission.
    left -= used;
    if (delayLeft_ > 0) return;
  }
  // The minimum guarantees that each round of the loop uses up time.
  const float cycle = std::max(1e-3f, duration.value);
  // One round per cycle touched: a looping 1 s system given 2.5 s runs steps of 1, 1 and 0.5, with
  // a burst at each start. The burst comes before the check on `left`, so a cycle ending exactly
  // with the step still starts the next one's burst now.
  while (emitting_) {
    if (burstPending_) {
      burstPending_ = false;
      Emit(burstCount);
    }
    if (left <= 0) break;
    const float step = std::min(left, cycle - time_);
    emitDebt_ += std::max(0.0f, rateOverTime.value) * step;
    // At 10 per second and 60 steps a second each step adds about 0.167, so every sixth gives one
    // particle. The epsilon catches a sum just short of 1; the remainder, possibly slightly
    // negative, carries over.
    const int n = static_cast<int>(std::floor(emitDebt_ + kCountEpsilon));
    if (n > 0) {
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
    }
    time_ += step;
    left -= step;
    if (time_ + 1e-6f < cycle) break;
    if (looping) {
      time_ = 0;
      burstPending_ = true;
    } else {
      time_ = cycle;
      emitting_ = false;
    }
  }
  // A finished one-shot stops playing once its last particle has died.
  if (!emitting_ && particles_.empty()) {
    playing_ = false;
    // Takes the whole object, not just this component.
    if (destroyOnFinish) Destroy(&gameObject());
  }
}

}  // namespace cape
