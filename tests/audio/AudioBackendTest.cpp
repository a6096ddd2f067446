// Which backend an engine's audio takes, and the OpenAL backend heard through a loopback
// device (skipped where the OpenAL library is missing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/Synth.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvOverride() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

class HeadlessOverride {
public:
  explicit HeadlessOverride(bool h) : old_(AudioSystem::headless()) { AudioSystem::SetHeadless(h); }
  ~HeadlessOverride() { AudioSystem::SetHeadless(old_); }

private:
  bool old_;
};

TEST(AudioBackendChoiceTest, HeadlessAndTheEnvironmentKeepItSilentWithoutAWord) {
  struct Case {
    const char* name;
    bool headless;
    const char* env;
  } cases[] = {{"headless", true, nullptr}, {"asked silent", false, "silent"}, {"both", true, "silent"}};
  for (const Case& c : cases) {
    HeadlessOverride h(c.headless);
    EnvOverride e("CAPE_AUDIO", c.env);
    test::SceneTestContext world;
    world.Step();
    EXPECT_EQ(world.engine.GetSystem<AudioSystem>()->backend().name(), "silent") << c.name;
    EXPECT_TRUE(world.engine.log().lines().empty()) << c.name;
  }
}

// Frames until a 0.3 s clip played at the first frame ends, on whatever backend the engine took.
int FramesOfAShortClip(test::SceneTestContext& world) {
  AudioClip c;
  c.frequency = 1000;
  c.samples.assign(300, 5000);
  auto* s = world.SpawnWith<AudioSource>("Speaker");
  s->clip = AudioClipRef::Make(std::move(c));
  s->Play();
  for (int i = 1; i < 100; ++i) {
    world.Step();
    if (!s->isPlaying()) return i;
  }
  return -1;
}

TEST(AudioBackendChoiceTest, AWindowedRunOpensADeviceOrSaysOnceWhyNot) {
  HeadlessOverride h(false);
  EnvOverride e("CAPE_AUDIO", nullptr);
  test::SceneTestContext world;
  // The state is the audio system's, whichever backend makes it heard.
  EXPECT_EQ(FramesOfAShortClip(world), 15);
  AudioSystem& audio = *world.engine.GetSystem<AudioSystem>();
  const auto& log = world.engine.log().lines();
  if (audio.backend().name() == "openal") {
    EXPECT_TRUE(log.empty());
  } else {
    // No device on this machine (OpenAL Soft reads its driver list once per process, so the
    // outcome is the machine's, not the test's).
    EXPECT_EQ(audio.backend().name(), "silent");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("warning: audio: no output device (", 0), 0u) << log[0];
  }
  // Going headless later drops to silence at the next frame.
  AudioSystem::SetHeadless(true);
  world.Step();
  EXPECT_EQ(audio.backend().name(), "silent");
}

struct Loudness {
  double left = 0, right = 0;  // RMS of each channel, 0..1
  int peak = 0;                // largest |sample|
};

class OpenAlBackendTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string why;
    auto b = OpenAlBackend::OpenLoopback(44100, &why);
    if (!b) GTEST_SKIP() << why;
    backend = b.get();
    world.engine.GetSystem<AudioSystem>()->UseBackend(std::move(b));
    GameObject* ears = world.Spawn("Camera");
    world.Add<AudioListener>(ears);
    ears->transform().setEulerAngles(Vec3(0, 90, 0));  // facing +X: +Z is to the left
  }
  // One frame of the game, then what it sounds like over the next 0.1 s (after a settling
  // stretch, since OpenAL ramps gain changes).
  Loudness Hear() {
    world.Step();
    std::vector<std::int16_t> out(2 * 4410);
    backend->Render(out.data(), 4410);  // settling: a change reaches full effect within ~2048 frames
    backend->Render(out.data(), 4410);
    Loudness l;
    double sl = 0, sr = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      sl += (out[i] / 32768.0) * (out[i] / 32768.0);
      sr += (out[i + 1] / 32768.0) * (out[i + 1] / 32768.0);
      l.peak = std::max({l.peak, std::abs(out[i]), std::abs(out[i + 1])});
    }
    l.left = std::sqrt(sl / 4410);
    l.right = std::sqrt(sr / 4410);
    return l;
  }
  AudioSource* Siren() {
    auto* s = world.SpawnWith<AudioSource>("Siren");
    s->clip = SynthClip("siren");
    s->loop = true;
    return s;
  }

  test::SceneTestContext world;
  OpenAlBackend* backend = nullptr;
};

constexpr int kQuiet = 4;  // peak of "silence": dither may leave a step or two

TEST_F(OpenAlBackendTest, ItIsHeardExactlyWhileTheStateSaysSo) {
  AudioSource* s = Siren();
  EXPECT_LE(Hear().peak, kQuiet);
  s->Play();
  struct Step {
    const char* what;
    void (*act)(AudioSource&);
    bool audible;
  } steps[] = {
      {"play", [](AudioSource&) {}, true},
      {"pause", [](AudioSource& a) { a.Pause(); }, false},
      {"unpause", [](AudioSource& a) { a.UnPause(); }, true},
      {"mute", [](AudioSource& a) { a.mute = true; }, false},
      {"unmute", [](AudioSource& a) { a.mute = false; }, true},
      {"listener volume 0", [](AudioSource&) { AudioListener::setVolume(0); }, false},
      {"listener volume 1", [](AudioSource&) { AudioListener::setVolume(1); }, true},
      {"listener pause", [](AudioSource&) { AudioListener::setPause(true); }, false},
      {"listener unpause", [](AudioSource&) { AudioListener::setPause(false); }, true},
      {"pitch 0", [](AudioSource& a) { a.pitch = 0; }, false},
      {"pitch 2", [](AudioSource& a) { a.pitch = 2; }, true},
      {"disable", [](AudioSource& a) { a.set_enabled(false); }, false},
      {"enable (playOnAwake)", [](AudioSource& a) { a.set_enabled(true); }, true},
      {"stop", [](AudioSource& a) { a.Stop(); }, false},
  };
  for (const Step& st : steps) {
    st.act(*s);
    const Loudness l = Hear();
    if (st.audible) {
      EXPECT_GT(l.left + l.right, 0.1) << st.what;
    } else {
      EXPECT_LE(l.peak, kQuiet) << st.what;
    }
  }
  EXPECT_EQ(backend->sourceCount(), 0u);
}

TEST_F(OpenAlBackendTest, PlacedSoundComesFromItsSide) {
  struct Case {
    const char* name;
    Vec3 at;  // the listener faces +X
    bool louderRight;
  } cases[] = {{"world -Z is right", {0, 0, -5}, true}, {"world +Z is left", {0, 0, 5}, false}};
  for (const Case& c : cases) {
    AudioSource* s = Siren();
    s->spatialBlend = 1;
    s->minDistance = 10;  // full volume at 5 m
    s->transform().setPosition(c.at);
    s->Play();
    const Loudness l = Hear();
    const double nearSide = c.louderRight ? l.right : l.left;
    const double farSide = c.louderRight ? l.left : l.right;
    EXPECT_GT(nearSide, 1.5 * farSide) << c.name << ": left " << l.left << " right " << l.right;
    world.engine.DestroyImmediate(&s->gameObject());
  }
}

TEST_F(OpenAlBackendTest, PlacedSoundsRingOnInTheStreetReverbMusicStaysDry) {
  if (!backend->streetReverb()) GTEST_SKIP() << "the OpenAL device has no effects extension";
  // A 0.05 s burst, then what follows it: silence for a dry voice, the street's echo for a
  // placed one.
  AudioClip c;
  c.frequency = 44100;
  for (int i = 0; i < 2205; ++i) c.samples.push_back(static_cast<std::int16_t>((i % 50 < 25 ? 1 : -1) * 16000));
  const AudioClipRef burst = AudioClipRef::Make(std::move(c));
  struct Case {
    const char* what;
    float spatialBlend;
    bool echoes;
  } cases[] = {{"placed (a street sound)", 1, true}, {"not placed (music, interface)", 0, false}};
  for (const Case& k : cases) {
    auto* s = world.SpawnWith<AudioSource>("Burst");
    s->clip = burst;
    s->spatialBlend = k.spatialBlend;
    s->minDistance = 10;
    s->transform().setPosition({3, 0, 0});  // straight ahead
    s->Play();
    world.Step();
    std::vector<std::int16_t> out(2 * 4410);
    backend->Render(out.data(), 2205 + 441);  // the burst and 10 ms more
    backend->Render(out.data(), 4410);        // the next 0.1 s
    double energy = 0;
    for (std::int16_t x : out) energy += (x / 32768.0) * (x / 32768.0);
    const double rms = std::sqrt(energy / static_cast<double>(out.size()));
    if (k.echoes) EXPECT_GT(rms, 3e-3) << k.what;
    else EXPECT_LT(rms, 5e-4) << k.what;
    world.engine.DestroyImmediate(&s->gameObject());
    world.Step();
    backend->Render(out.data(), 44100 / 10 * 1);  // let any tail die out before the next case
    for (int i = 0; i < 10; ++i) backend->Render(out.data(), 4410);
  }
}

TEST_F(OpenAlBackendTest, FinishedOneShotsFreeTheirSourcesAndBuffers) {
  AudioSource* s = world.SpawnWith<AudioSource>("Gun");
  {
    AudioClip c;
    c.frequency = 8000;
    c.samples.assign(400, 8000);  // 0.05 s
    const AudioClipRef shot = AudioClipRef::Make(std::move(c));
    s->PlayOneShot(shot);
    s->PlayOneShot(shot);
    world.Step();
    EXPECT_EQ(backend->sourceCount(), 2u);
    EXPECT_EQ(backend->bufferCount(), 1u);
  }
  world.Step(5);  // 0.1 s: both ended; nobody holds the clip any more
  EXPECT_EQ(backend->sourceCount(), 0u);
  EXPECT_EQ(backend->bufferCount(), 0u);
}

}  // namespace
}  // namespace cape
