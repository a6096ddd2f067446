#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "platform/audio/Wav.h"

namespace cape {

namespace {

constexpr float kRate = static_cast<float>(kSynthFrequency);
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPeak = 0.9f;              // normalised peak of every clip
constexpr float kLoopCrossfade = 0.05f;    // seconds blended across the wrap of a looping clip

// White noise in [-1, 1] from a splitmix64 stream.
class Noise {
public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}
  float operator()() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0);  // 2^52
  }

private:
  std::uint64_t state_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
public:
  explicit LowPass(float cutoff) : a_(1.0f - std::exp(-kTwoPi * cutoff / kRate)) {}
  float operator()(float x) { return z_ += a_ * (x - z_); }

private:
  float a_;
  float z_ = 0;
};

// Chamberlin state-variable filter, band-pass output; cutoff may change per sample (kept
// well below a sixth of the sample rate, where this form stays stable).
class BandPass {
public:
  explicit BandPass(float q) : damping_(1.0f / q) {}
  float operator()(float x, float cutoff) {
    const float f = 2.0f * std::sin(3.14159265f * cutoff / kRate);
    low_ += f * band_;
    const float high = x - low_ - damping_ * band_;
    band_ += f * high;
    return band_;
  }

private:
  float damping_;
  float low_ = 0, band_ = 0;
};

// Phase accumulator for swept oscillators (radians).
class Phase {
public:
  float operator()(float hz) {
    const float p = phase_;
    phase_ += kTwoPi * hz / kRate;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    return p;
  }

private:
  float phase_ = 0;
};

float Decay(float t, float rate) { return t < 0 ? 0.0f : std::exp(-t * rate); }
float Sine(float hz, float t) { return std::sin(kTwoPi * hz * t); }

using Buffer = std::vector<float>;

struct Recipe {
  const char* name;
  float seconds;
  bool loop;
  void (*render)(Buffer&, Noise&);
};

// ---- Recipes: each fills the whole buffer; levels are relative (the clip is normalised) ---

void Click(Buffer& b, Noise& n) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    b[i] = Sine(1800, t) * Decay(t, 90) + 0.35f * n() * Decay(t, 500);
  }
}

void Punch(Buffer& b, Noise& n) {
  Phase body;
  LowPass thud(1200);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float hz = 50 + 110 * Decay(t, 30);  // the body's pitch falls as it lands
    b[i] = std::sin(body(hz)) * Decay(t, 16) + 0.8f * thud(n()) * Decay(t, 45);
  }
}

void Whoosh(Buffer& b, Noise& n) {
  BandPass air(1.2f);
  const float len = static_cast<float>(b.size()) / kRate;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float hump = std::sin(3.14159265f * t / len);
    b[i] = air(n(), 400 + 2200 * hump) * hump * hump;
  }
}

void Gunshot(Buffer& b, Noise& n) {
  LowPass tail(2500);
  Phase thump;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float w = n();
    b[i] = w * Decay(t, 60) + 0.6f * tail(w) * Decay(t, 9) +
           0.8f * std::sin(thump(60 + 60 * Decay(t, 40))) * Decay(t, 18);
  }
}

// A metallic tick at `at` seconds: a noise spike and a short ring.
float Tick(float t, float at, float ringHz, Noise& n) {
  const float d = t - at;
  if (d < 0) return 0;
  return n() * Decay(d, 500) + 0.6f * Sine(ringHz, d) * Decay(d, 70);
}

void DryFire(Buffer& b, Noise& n) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    b[i] = Tick(t, 0.0f, 3200, n) + 0.8f * Tick(t, 0.04f, 2700, n);
  }
}

void Reload(Buffer& b, Noise& n) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    b[i] = Tick(t, 0.0f, 2300, n) + 0.8f * Tick(t, 0.2f, 1700, n) + Tick(t, 0.38f, 2900, n);
  }
}

void Explosion(Buffer& b, Noise& n) {
  LowPass rumble(600);
  Phase sub;
  float brown = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float w = n();
    brown = 0.995f * brown + 0.05f * w;  // leaky integration: energy piles up in the lows
    const float swell = (1 - std::exp(-t * 200)) * Decay(t, 2.0f);
    b[i] = 1.2f * rumble(brown) * swell + 0.7f * w * Decay(t, 14) +
           0.9f * std::sin(sub(38 + 30 * Decay(t, 5))) * Decay(t, 2.5f);
  }
}

void EngineLoop(Buffer& b, Noise& n) {
  // A 40 Hz firing rate and its harmonics; every frequency is whole in Hz, so one second loops.
  LowPass exhaust(500);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    float tone = 0;
    for (int k = 1; k <= 10; ++k) tone += std::sin(kTwoPi * 40.0f * k * t + 0.7f * k) / k;
    const float c = 0.5f + 0.5f * std::cos(kTwoPi * 40 * t);
    const float pulse = c * c * c;
    b[i] = tone * (0.6f + 0.4f * pulse) + 1.5f * exhaust(n()) * pulse;
  }
}

void RotorLoop(Buffer& b, Noise& n) {
  // Blades pass 12 times a second: a chopped, low-passed rush over a steady turbine whine.
  LowPass rush(900);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float c = 0.5f + 0.5f * std::cos(kTwoPi * 12 * t);
    const float chop = std::pow(c, 8.0f);
    b[i] = chop * (3.0f * rush(n()) + 0.5f * Sine(48, t)) + 0.15f * Sine(96, t) + 0.08f * Sine(880, t);
  }
}

void Siren(Buffer& b, Noise&) {
  // Frequency 950 +- 350 Hz over a 2 s wail; the sine sweep integrates to zero over the
  // period, so the phase at the end is a whole number of cycles (1900).
  const float period = static_cast<float>(b.size()) / kRate;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / static_cast<double>(kRate);
    const double cycles = 950.0 * t + 350.0 * period / kTwoPi * (1.0 - std::cos(kTwoPi * t / period));
    const double ph = 6.283185307179586 * cycles;
    b[i] = static_cast<float>(std::sin(ph) + 0.3 * std::sin(3 * ph) + 0.1 * std::sin(5 * ph));
  }
}

void Laser(Buffer& b, Noise&) {
  Phase osc;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float hz = (280 + 1600 * Decay(t, 7)) * (1 + 0.03f * Sine(30, t));
    const float attack = std::min(1.0f, t / 0.005f);
    b[i] = std::tanh(2.5f * std::sin(osc(hz))) * attack * Decay(t, 5);
  }
}

void Pickup(Buffer& b, Noise&) {
  // Two rising notes: A5, then E6.
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const bool second = t >= 0.1f;
    const float hz = second ? 1318.51f : 880.0f;
    const float d = second ? t - 0.1f : t;
    const float attack = std::min(1.0f, d / 0.002f);
    b[i] = (Sine(hz, d) + 0.25f * Sine(2 * hz, d)) * attack * Decay(d, 12);
  }
}

void Door(Buffer& b, Noise& n) {
  Phase thud;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float latch = t - 0.03f;
    b[i] = std::sin(thud(55 + 40 * Decay(t, 20))) * Decay(t, 9) +
           (latch >= 0 ? 0.5f * n() * Decay(latch, 250) + 0.3f * Sine(1400, latch) * Decay(latch, 80) : 0.0f);
  }
}

void Horn(Buffer& b, Noise&) {
  // A car horn: two reedy tones a major third apart (a square-ish wave, odd overtones), held.
  Phase low, high;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float a = low(415), c = high(520);
    auto reed = [](float ph) { return std::sin(ph) + 0.33f * std::sin(3 * ph) + 0.2f * std::sin(5 * ph); };
    const float envelope = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.55f - t) / 0.05f);
    b[i] = 0.5f * (reed(a) + reed(c)) * std::max(0.0f, envelope);
  }
}

void Skid(Buffer& b, Noise& n) {
  // Tyres sliding on asphalt: a wavering squeal over hiss, fading out.
  Phase squeal;
  BandPass hiss(3.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float hz = 1150 + 90 * Sine(7, t) + 40 * Sine(13, t);
    b[i] = (0.6f * std::sin(squeal(hz)) + 0.8f * hiss(n(), 2500)) * std::min(1.0f, t / 0.05f) * Decay(t, 1.6f);
  }
}

// ---- Footsteps, impacts, guns by calibre ---------------------------------------------------

void Step(Buffer& b, Noise& n) {
  // A heel on concrete: a dull knock under a short gritty scuff.
  Phase knock;
  BandPass grit(2.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float scuff = t - 0.012f;
    b[i] = std::sin(knock(95 + 60 * Decay(t, 60))) * Decay(t, 45) +
           (scuff >= 0 ? 0.7f * grit(n(), 2600) * Decay(scuff, 38) * (1 - std::exp(-scuff * 800)) : 0.0f);
  }
}

void Glass(Buffer& b, Noise& n) {
  // The break (a bright burst), the pane's inharmonic rings, then shards tinkling down.
  BandPass crash(1.5f);
  const float rings[] = {2830, 4170, 5310, 6720, 8020};
  float tinkleAt[8];
  for (float& at : tinkleAt) at = 0.08f + 0.5f * (0.5f + 0.5f * n());
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    float x = 1.3f * crash(n(), 5200) * Decay(t, 22);
    for (int k = 0; k < 5; ++k) x += 0.25f * Sine(rings[k], t) * Decay(t, 9.0f + 5.0f * k);
    for (int k = 0; k < 8; ++k) {
      const float d = t - tinkleAt[k];
      if (d >= 0) x += 0.3f * Sine(rings[k % 5] * (1.1f + 0.07f * k), d) * Decay(d, 60);
    }
    b[i] = x;
  }
}

// A shot: the crack (white noise), the body (a falling low tone), the tail (low-passed noise
// ringing off the street). Calibres differ in how hard, how low and how long.
void Shot(Buffer& b, Noise& n, float crackRate, float bodyHz, float bodyRate, float tailCut, float tailRate, float tailLevel) {
  LowPass tail(tailCut);
  Phase body;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float w = n();
    b[i] = w * Decay(t, crackRate) + tailLevel * tail(w) * Decay(t, tailRate) +
           0.9f * std::sin(body(bodyHz + bodyHz * Decay(t, 35))) * Decay(t, bodyRate);
  }
}
void GunshotPistol(Buffer& b, Noise& n) { Shot(b, n, 110, 150, 28, 3200, 11, 0.5f); }
void GunshotRifle(Buffer& b, Noise& n) { Shot(b, n, 70, 90, 14, 2200, 5, 0.9f); }
void GunshotShotgun(Buffer& b, Noise& n) { Shot(b, n, 40, 55, 8, 1100, 4, 1.3f); }

// ---- Ambience ------------------------------------------------------------------------------

void TrafficLoop(Buffer& b, Noise& n) {
  // Streets: a low rumble of tyres and engines, a few engine hums coming and going (their
  // swells repeat every 4 s), now and then a tyre hiss.
  LowPass rumble(180), hiss(2500);
  float brown = 0;
  const float hums[] = {52, 67, 83, 104};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float w = n();
    brown = 0.997f * brown + 0.04f * w;
    float x = 2.2f * rumble(brown);
    for (int k = 0; k < 4; ++k) {
      const float swell = 0.5f + 0.5f * std::sin(kTwoPi * 0.25f * (k + 1) * t + k);
      x += 0.12f * swell * swell * (Sine(hums[k], t) + 0.5f * Sine(2 * hums[k], t));
    }
    const float pass = std::pow(0.5f + 0.5f * std::sin(kTwoPi * 0.5f * t), 6.0f);
    b[i] = x + 0.25f * hiss(w) * pass;
  }
}

void WindLoop(Buffer& b, Noise& n) {
  // Rooftops: wind in gusts, its whistle rising and falling (periods of 4 s and 2 s).
  BandPass gust(2.5f), whistle(12.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float g = 0.55f + 0.3f * std::sin(kTwoPi * 0.25f * t) + 0.15f * std::sin(kTwoPi * 0.5f * t + 1.3f);
    const float w = n();
    b[i] = gust(w, 350 + 500 * g) * g + 0.25f * whistle(w, 900 + 400 * g) * g * g;
  }
}

// ---- Music ---------------------------------------------------------------------------------

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// A soft electric-piano note: two partials, a quick attack, a long decay.
float Keys(float hz, float d, float decay) {
  if (d < 0) return 0;
  return (Sine(hz, d) + 0.3f * Sine(2 * hz, d) + 0.08f * Sine(3 * hz, d)) * std::min(1.0f, d / 0.004f) * Decay(d, decay);
}
// A kick drum: a sine falling from 120 to 45 Hz.
float Kick(float d) { return d < 0 ? 0.0f : Sine(45 + 75 * Decay(d, 30), d) * Decay(d, 9); }

// Four chords of two seconds each over eight seconds: a pad, an arpeggio, bass and drums.
struct Song {
  int chords[4][4];  // MIDI notes, lowest first
  float beat;        // seconds
  float padLevel, arpLevel, bassLevel, kickLevel, hatLevel;
  bool drive;        // sixteenth-note bass and toms instead of a walking root
};

void Play(Buffer& b, Noise& n, const Song& s) {
  LowPass padTone(1400), hatTone(9000);
  const float bar = 2.0f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const int c = static_cast<int>(t / bar) % 4;
    const float inBar = std::fmod(t, bar);
    const int* chord = s.chords[c];
    float pad = 0;
    for (int k = 0; k < 4; ++k) {
      const float hz = Midi(static_cast<float>(chord[k]));
      pad += Sine(hz, t) + 0.4f * Sine(hz * 2.003f, t);
    }
    const float swell = std::min(1.0f, inBar / 0.3f) * std::min(1.0f, (bar - inBar) / 0.15f);
    float x = s.padLevel * padTone(pad) * swell;
    // Arpeggio: eighth notes up and down the chord.
    const float eighth = s.beat * 0.5f;
    const int step = static_cast<int>(inBar / eighth);
    const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    x += s.arpLevel * Keys(Midi(static_cast<float>(chord[order[step % 8]] + 12)), std::fmod(inBar, eighth), 7);
    // Bass: the root, on every beat or (driving) every sixteenth.
    const float unit = s.drive ? s.beat * 0.25f : s.beat;
    const float bd = std::fmod(inBar, unit);
    const float root = Midi(static_cast<float>(chord[0] - 12));
    x += s.bassLevel * std::tanh(2.0f * Sine(root, t)) * std::min(1.0f, bd / 0.003f) * Decay(bd, s.drive ? 14.0f : 4.0f);
    // Drums: kick on the beats (one and three when calm), hats on the off-beats.
    const float beatPos = std::fmod(inBar, s.beat);
    const int beatNo = static_cast<int>(inBar / s.beat);
    if (s.drive || beatNo % 2 == 0) x += s.kickLevel * Kick(beatPos);
    const float hd = std::fmod(inBar + s.beat * 0.5f, s.beat);
    x += s.hatLevel * (n() - hatTone(n())) * Decay(hd, 60);
    if (s.drive) x += 0.5f * s.kickLevel * Sine(110 + 60 * Decay(std::fmod(inBar, 2 * s.beat) - s.beat * 1.5f, 20), t) *
                      (std::fmod(inBar, 2 * s.beat) >= s.beat * 1.5f ? Decay(std::fmod(inBar, 2 * s.beat) - s.beat * 1.5f, 12) : 0.0f);
    b[i] = x;
  }
}

void MusicMenu(Buffer& b, Noise& n) {
  // D major, I - V - vi - IV, bright and steady.
  Play(b, n, Song{{{50, 57, 62, 66}, {45, 57, 61, 64}, {47, 59, 62, 66}, {43, 55, 59, 62}}, 0.5f, 0.22f, 0.35f, 0.35f, 0.6f, 0.05f, false});
}
void MusicCalm(Buffer& b, Noise& n) {
  // C major sevenths, unhurried: free roaming.
  Play(b, n, Song{{{48, 55, 59, 64}, {45, 52, 55, 60}, {41, 48, 52, 57}, {43, 50, 55, 59}}, 0.5f, 0.3f, 0.3f, 0.25f, 0.35f, 0.03f, false});
}
void MusicTense(Buffer& b, Noise& n) {
  // E minor, driving sixteenths and toms: wanted by the police.
  Play(b, n, Song{{{40, 52, 55, 59}, {36, 52, 55, 60}, {38, 50, 54, 57}, {35, 51, 54, 59}}, 0.4f, 0.18f, 0.22f, 0.5f, 0.8f, 0.08f, true});
}

void Cry(Buffer& b, Noise& n) {
  // A voice falling from a shout to a groan: a buzzy glide with vowel-like overtones and a shake.
  Phase voice;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = i / kRate;
    const float hz = (180 + 260 * Decay(t, 2.5f)) * (1 + 0.02f * Sine(6, t));
    const float ph = voice(hz);
    const float tone = std::sin(ph) + 0.6f * std::sin(2 * ph) + 0.45f * std::sin(3 * ph) + 0.2f * std::sin(5 * ph);
    const float attack = std::min(1.0f, t / 0.03f);
    b[i] = 0.45f * (tone + 0.15f * n()) * attack * Decay(t, 2.2f);
  }
}

const Recipe kRecipes[] = {
    {"click", 0.06f, false, Click},
    {"punch", 0.25f, false, Punch},
    {"whoosh", 0.45f, false, Whoosh},
    {"gunshot", 0.7f, false, Gunshot},
    {"dry_fire", 0.09f, false, DryFire},
    {"reload", 0.55f, false, Reload},
    {"explosion", 2.2f, false, Explosion},
    {"engine_loop", 1.0f, true, EngineLoop},
    {"rotor_loop", 1.0f, true, RotorLoop},
    {"siren", 2.0f, true, Siren},
    {"laser", 0.5f, false, Laser},
    {"pickup", 0.3f, false, Pickup},
    {"door", 0.5f, false, Door},
    {"horn", 0.55f, false, Horn},
    {"skid", 0.9f, false, Skid},
    {"step", 0.18f, false, Step},
    {"glass", 0.9f, false, Glass},
    {"gunshot_pistol", 0.5f, false, GunshotPistol},
    {"gunshot_rifle", 0.9f, false, GunshotRifle},
    {"gunshot_shotgun", 1.1f, false, GunshotShotgun},
    {"city_traffic_loop", 4.0f, true, TrafficLoop},
    {"wind_loop", 4.0f, true, WindLoop},
    {"music_menu_loop", 8.0f, true, MusicMenu},
    {"music_calm_loop", 8.0f, true, MusicCalm},
    {"music_tense_loop", 8.0f, true, MusicTense},
    {"cry", 0.9f, false, Cry},
};

const Recipe* FindRecipe(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return &r;
  return nullptr;
}

std::uint64_t SeedOf(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return h;
}

}  // namespace

const std::vector<std::string>& SynthClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Recipe& r : kRecipes) v.emplace_back(r.name);
    return v;
  }();
  return names;
}

std::optional<AudioClip> Synthesize(std::string_view name) {
  const Recipe* r = FindRecipe(name);
  if (!r) return std::nullopt;
  const std::size_t frames = static_cast<std::size_t>(std::lround(r->seconds * kRate));
  // A looping clip renders a little past its end and blends that tail into its head, so the
  // parts that are not periodic (noise, filter states) wrap without a jump.
  const std::size_t fade = r->loop ? static_cast<std::size_t>(kLoopCrossfade * kRate) : 0;
  Buffer b(frames + fade, 0.0f);
  Noise noise(SeedOf(name));
  r->render(b, noise);
  if (r->loop) {
    for (std::size_t i = 0; i < fade; ++i) {
      const float w = static_cast<float>(i) / static_cast<float>(fade);
      b[i] = b[i] * w + b[frames + i] * (1 - w);
    }
    b.resize(frames);
  } else {
    // Short ramps at both ends keep a one-shot from starting or stopping with a click.
    const std::size_t in = static_cast<std::size_t>(0.0005f * kRate), out = static_cast<std::size_t>(0.005f * kRate);
    for (std::size_t i = 0; i < in && i < frames; ++i) b[i] *= static_cast<float>(i) / in;
    for (std::size_t i = 0; i < out && i < frames; ++i) b[frames - 1 - i] *= static_cast<float>(i) / out;
  }
  float peak = 0;
  for (float x : b) peak = std::max(peak, std::fabs(x));
  const float gain = peak > 0 ? kPeak / peak : 0.0f;

  AudioClip clip;
  clip.name = "synth:" + std::string(name);
  clip.frequency = kSynthFrequency;
  clip.channels = 1;
  clip.samples.resize(frames);
  for (std::size_t i = 0; i < frames; ++i)
    clip.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return clip;
}

AudioClipRef SynthClip(std::string_view name) {
  // Rendered once per process: the clips are immutable and the same for every engine.
  static std::mutex mutex;
  static std::map<std::string, AudioClipRef, std::less<>> cache;
  std::lock_guard lock(mutex);
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  std::optional<AudioClip> clip = Synthesize(name);
  if (!clip) return {};
  AudioClipRef ref = AudioClipRef::Make(std::move(*clip));
  cache.emplace(std::string(name), ref);
  return ref;
}

std::vector<std::string> WriteSynthClips(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot make " + dir + ": " + ec.message());
  std::vector<std::string> written;
  for (const std::string& name : SynthClipNames()) {
    const std::string path = (std::filesystem::path(dir) / (name + ".wav")).string();
    WriteWavFile(path, *SynthClip(name));
    written.push_back(path);
  }
  return written;
}

}  // namespace cape
