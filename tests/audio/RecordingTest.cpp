// The software mix of headless recordings, the street reverb, and the sound of the place and
// the mood (ambience by height, music by tension).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MusicCrossfade.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/audio/Synth.h"
#include "platform/kit/city/CityAmbience.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// A constant mono clip of `frames` samples at `level`.
AudioClipRef Flat(std::size_t frames, float level) {
  AudioClip c;
  c.name = "flat";
  c.samples.assign(frames, static_cast<std::int16_t>(level * 32767));
  return AudioClipRef::Make(std::move(c));
}

float Energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float e = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) e += s[i] * s[i];
  return e;
}

TEST(AudioRecording, VoicesArePannedScaledAndTheRoomRingsOn) {
  RecordingBackend rec("");
  MixFrame f;
  VoiceMix v;
  v.id = 1;
  v.clip = Flat(4410, 0.5f);  // 0.1 s
  v.gain = 0.5f;
  v.pan = Vec3(1, 0, 0);  // hard right
  f.voices.push_back(v);
  rec.MixFor(f, 0.05);
  const std::vector<float>& s = rec.samples();
  ASSERT_EQ(s.size(), 2u * 2205);
  // The first samples, before the room's first echo: all on the right, at 0.5 x 0.5 x sqrt 2.
  EXPECT_NEAR(s[1], 0.25f * std::sqrt(2.0f), 2e-3f);
  EXPECT_NEAR(s[0], 0.0f, 1e-3f);
  // Past the clip's end the mix goes on with only the reverb's tail, which dies away.
  f.voices.clear();
  rec.MixFor(f, 0.5);
  const std::size_t end = 2 * 2205;
  const float tail = Energy(s, end, end + 2 * 4410), later = Energy(s, s.size() - 2 * 4410, s.size());
  EXPECT_GT(tail, 0.0f) << "the street rings after the sound";
  EXPECT_LT(later, tail * 0.05f);
}

TEST(AudioRecording, TheAmbienceFollowsTheHeightAndTheMusicTheTension) {
  test::SceneTestContext world(0.05f);
  GameObject* ears = world.Spawn("Listener");
  ears->AddComponent<AudioListener>();
  auto* street = world.SpawnWith<AudioSource>("Street");
  auto* roof = world.SpawnWith<AudioSource>("Roof");
  auto* amb = world.SpawnWith<CityAmbience>("Ambience");
  amb->street.reset(street);
  amb->roof.reset(roof);
  struct Case {
    float height, street, roof;
  };
  for (const Case& c : {Case{1.5f, amb->streetVolume, 0}, Case{14, amb->streetVolume * 0.5f, amb->roofVolume * 0.5f},
                        Case{40, 0, amb->roofVolume}}) {
    ears->transform().setPosition({0, c.height, 0});
    world.Step();
    EXPECT_NEAR(street->volume, c.street, 1e-3f) << c.height;
    EXPECT_NEAR(roof->volume, c.roof, 1e-3f) << c.height;
  }

  auto* calm = world.SpawnWith<AudioSource>("Calm");
  auto* tense = world.SpawnWith<AudioSource>("Tense");
  auto* music = world.SpawnWith<MusicCrossfade>("Music");
  music->calm.reset(calm);
  music->tense.reset(tense);
  world.Step();
  EXPECT_NEAR(calm->volume, music->volume, 1e-4f);
  music->SetTension(1);
  world.RunSeconds(music->fadeSeconds * 0.5f);
  EXPECT_GT(tense->volume, 0.3f * music->volume) << "a crossfade, not a cut";
  EXPECT_GT(calm->volume, 0.3f * music->volume);
  EXPECT_NEAR(calm->volume * calm->volume + tense->volume * tense->volume, music->volume * music->volume, 1e-3f)
      << "equal power through the change";
  world.RunSeconds(music->fadeSeconds);
  EXPECT_NEAR(tense->volume, music->volume, 1e-4f);
  EXPECT_NEAR(calm->volume, 0.0f, 1e-4f);
}

TEST(AudioRecording, GunsSoundByCalibre) {
  // Bigger guns ring longer and lower: more of their sound after the first tenth of a second,
  // and fewer zero crossings (a darker sound).
  auto late = [](const char* name) {
    const AudioClip c = *SynthClip(name);
    double all = 0, after = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      const double x = c.samples[i] / 32768.0;
      all += x * x;
      if (i > 4410) after += x * x;
    }
    return after / all;
  };
  auto crossings = [](const char* name) {
    const AudioClip c = *SynthClip(name);
    int n = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) n += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
    return static_cast<double>(n) / c.length();
  };
  EXPECT_LT(late("gunshot_pistol"), late("gunshot_rifle"));
  EXPECT_LT(late("gunshot_rifle"), late("gunshot_shotgun"));
  EXPECT_GT(crossings("gunshot_pistol"), crossings("gunshot_shotgun"));
}

}  // namespace
}  // namespace cape
