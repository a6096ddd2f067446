#pragma once
// Particle effects: an emitter of short-lived points drawn as camera-facing sprites.
//
// The simulation runs every frame in the render phase whether or not anything is drawn, so
// isPlaying() and particleCount() are real headless. One cycle lasts `duration` seconds of
// scaled time (real time with useUnscaledTime): it starts with `burstCount` particles at once
// and emits `rateOverTime` per second while it lasts; a looping system starts the next cycle,
// a one-shot one stops emitting and is done playing once its last particle has died.
//
// A preset sets the look and motion of the particles (blending, colour and size over their
// life, streaks, drag): "wind", "muzzle", "sparks", "fire", "smoke", "explosion", "dust", or ""
// for plain soft dots that fade out. Sprites are soft: they fade out where they meet the scene's
// surfaces instead of cutting into them.
//
// Ready-made effects are templates under assets/templates/fx/ (MuzzleFlash, Sparks, Dust,
// Fire, Smoke, Explosion): spawn one where it happens; the one-shot ones remove themselves when
// done (destroyOnFinish), the looping ones (Fire, Smoke) live until their object is destroyed. ApplyPreset also sets every number below to the preset's
// typical values, for effects made in code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

enum class ParticlePreset { None, Wind, Muzzle, Sparks, Fire, Smoke, Explosion, Dust };
std::string_view ParticlePresetName(ParticlePreset p);
std::optional<ParticlePreset> ParticlePresetFromName(std::string_view name);

template <> struct FieldCodec<ParticlePreset> {
  static void Read(const Json& j, ParticlePreset& v, ReadContext& ctx);
  static Json Write(ParticlePreset v) { return std::string(ParticlePresetName(v)); }
};

enum class ParticleShape {
  Cone = 0,    // from a disc of shapeRadius, within shapeAngle degrees of the object's +Z
  Sphere = 1,  // from inside a ball of shapeRadius, outwards in every direction
};
CAPE_ENUM_RANGE(ParticleShape, ParticleShape::Cone, ParticleShape::Sphere);

// How a preset draws and moves its particles.
struct ParticleLook {
  bool additive = false;        // light-adding (fire, sparks) instead of alpha-blended
  Color endColor{1, 1, 1, 0};   // colour at the end of life, multiplied with the start colour
  float midLife = 0.5f;         // fraction of life at which the colour is halfway
  float endSize = 1;            // size at the end of life, times the start size
  float drag = 0;               // fraction of speed lost per second
  float stretch = 0;            // streak length in seconds of travel (0: round sprites)
};
ParticleLook LookOf(ParticlePreset preset);

struct Particle {
  Vec3 position{0, 0, 0};  // world, or local to the emitter without worldSpace
  Vec3 velocity{0, 0, 0};  // metres per second, same space
  float age = 0, lifetime = 1;  // seconds
  float size = 1;               // metres at birth
  Color color{1, 1, 1, 1};      // at birth
  float spin = 0;               // sprite rotation, radians
};

class ParticleSystem : public Component {
  CAPE_COMPONENT(ParticleSystem)
public:
  // The most particles one system keeps, bursts or emits per second.
  static constexpr int kMaxParticleCount = 100000;

  ParticlePreset preset = ParticlePreset::None;
  FloatIn<0, 3600> duration{5};  // seconds per cycle (at least a millisecond is used)
  bool looping = true;
  bool playOnAwake = true;  // starts when enabled, unless already playing
  FloatIn<0, 3600> startDelay{0};     // seconds before the first cycle
  FloatIn<0, 3600> startLifetime{5};  // seconds
  float startSpeed = 5;     // metres per second
  NonNegativeFloat startSize{1};            // metres
  Color startColor{1, 1, 1, 1};
  UnitFraction variation{0};  // lifetime, speed and size vary by up to this fraction
  FloatIn<0, kMaxParticleCount> rateOverTime{10};  // particles per second
  IntIn<0, kMaxParticleCount> burstCount{0};  // particles at the start of each cycle
  IntIn<0, kMaxParticleCount> maxParticles{1000};
  float gravityModifier = 0;  // times 9.81 m/s² downwards (negative rises)
  bool worldSpace = false;    // particles stay where they were born instead of moving along
  ParticleShape shape = ParticleShape::Cone;
  FloatIn<0, 90> shapeAngle{25};  // degrees
  NonNegativeFloat shapeRadius{1};      // metres
  bool useUnscaledTime = false;
  // A one-shot system destroys its object once it is done (the last particle gone).
  bool destroyOnFinish = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Starts a new cycle (after startDelay) unless already playing.
  void Play();
  // Stops emitting; the particles alive live out their life.
  void Stop();
  // Removes every particle (playing state unchanged).
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  void ApplyPreset(const std::string& name);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by dt seconds (the render phase calls it with the frame time).
  void Simulate(float dt);

private:
  void EmitOne();
  float Random01();

  bool playing_ = false;
  bool emitting_ = false;
  bool burstPending_ = false;
  float delayLeft_ = 0;
  float time_ = 0;
  float emitDebt_ = 0;
  std::uint32_t rng_ = 1;
  std::vector<Particle> particles_;
};

}  // namespace cape
