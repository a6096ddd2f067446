// Audio sources on the silent backend: playback clock, loops, pausing, switching off, one-shots,
// the listener's settings, and the gains and directions handed to an audible backend.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Plays clips in fixed frames of this many seconds and counts the frames until they end, so
// lengths, pauses and seeks are checked as whole numbers. ClipOf makes a clip of a chosen length,
// Source puts it on a new object, and FramesUntilSilent steps the world until the source stops. A
// clip's time advances by frame length times pitch. The last tests turn to the audio system: which
// sources it lists, and the gain and direction BuildMix works out for a voice.
constexpr float kDt = 0.02f;

// A clip of exactly `seconds` (1000 frames per second, so the length has no rounding).
AudioClipRef ClipOf(double seconds) {
  AudioClip c;
  c.name = "test";
  c.frequency = 1000;
  // Rounding instead of truncating keeps a product that lands just under a whole number from
  // losing a sample; 0.1 s gives 100 samples.
  c.samples.assign(static_cast<std::size_t>(std::lround(seconds * 1000)), 1000);
  return AudioClipRef::Make(std::move(c));
}

class AudioSourceTest : public ::testing::Test {
protected:
  // The clip is set after the component has been added, so playOnAwake finds nothing to start and
  // a test has to call Play itself.
  AudioSource* Source(const AudioClipRef& clip, GameObject* parent = nullptr) {
    auto* s = world.Add<AudioSource>(world.Spawn("Speaker", parent));
    s->clip = clip;
    return s;
  }
  // Frames until the source stops, at most `limit`.
  int FramesUntilSilent(AudioSource* s, int limit = 1000) {
    // The check follows the step, so the result includes the frame in which the source stopped. A
    // source still playing after the limit gives -1.
    for (int i = 1; i <= limit; ++i) {
      world.Step();
      if (!s->isPlaying()) return i;
    }
    return -1;
  }
  test::SceneTestContext world{kDt};
};

TEST_F(AudioSourceTest, APlayedClipEndsAfterItsLengthOverPitch) {
  struct Case {
    double length;
    float pitch;
    // A clip that ends partway through a frame still takes that whole frame: 0.5 s at pitch 2 is
    // 12.5 frames, so 13.
    int frames;  // ceil(length / pitch / dt)
  } cases[] = {{0.5, 1, 25}, {0.5, 2, 13}, {0.5, 0.5f, 50}, {0.3, 1.5f, 10}, {1.0, 0.8f, 63}};
  for (const Case& c : cases) {
    AudioSource* s = Source(ClipOf(c.length));
    s->pitch = c.pitch;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    world.Step(3);
    // Time is measured in the clip, not on the clock: three frames at pitch 2 give 0.12 s, not
    // 0.06.
    EXPECT_NEAR(s->time(), 3 * kDt * c.pitch, 1e-5) << c.length << " at pitch " << c.pitch;
    // The three frames already stepped belong to the total. Once the clip ends, its time reads 0
    // again.
    EXPECT_EQ(3 + FramesUntilSilent(s), c.frames) << c.length << " at pitch " << c.pitch;
    EXPECT_FLOAT_EQ(s->time(), 0);
  }
}

TEST_F(AudioSourceTest, ALoopKeepsPlayingAndWrapsItsTime) {
  AudioSource* s = Source(ClipOf(0.5));
  s->loop = true;
  s->Play();
  world.Step(60);  // 1.2 s
  EXPECT_TRUE(s->isPlaying());
  // 1.2 s is two full passes of 0.5 s and 0.2 s of the third.
  EXPECT_NEAR(s->time(), 0.2, 1e-4);
  // Turning the loop off lets the current pass finish: 0.3 s left.
  s->loop = false;
  EXPECT_EQ(FramesUntilSilent(s), 15);
}

TEST_F(AudioSourceTest, SwitchingOffStopsAndOnlyPlayOnAwakeRestarts) {
  struct Case {
    const char* name;
    // Each pair switches the source off and on by another route. Both calls receive the source and
    // its parent, and use whichever one the route needs.
    void (*off)(AudioSource&, GameObject& parent);
    void (*on)(AudioSource&, GameObject& parent);
  } cases[] = {
      {"component disabled", [](AudioSource& s, GameObject&) { s.set_enabled(false); },
       [](AudioSource& s, GameObject&) { s.set_enabled(true); }},
      {"object deactivated", [](AudioSource& s, GameObject&) { s.gameObject().SetActive(false); },
       [](AudioSource& s, GameObject&) { s.gameObject().SetActive(true); }},
      {"parent deactivated", [](AudioSource&, GameObject& p) { p.SetActive(false); },
       [](AudioSource&, GameObject& p) { p.SetActive(true); }},
  };
  for (const Case& c : cases) {
    for (bool playOnAwake : {false, true}) {
      GameObject* parent = world.Spawn("Parent");
      AudioSource* s = Source(ClipOf(1.0), parent);
      s->playOnAwake = playOnAwake;
      s->loop = true;
      s->Play();
      world.Step(10);
      c.off(*s, *parent);
      EXPECT_FALSE(s->isPlaying()) << c.name;
      EXPECT_FLOAT_EQ(s->time(), 0) << c.name;
      s->Play();  // a source that is switched off cannot start
      s->PlayOneShot(ClipOf(0.1));
      EXPECT_FALSE(s->isPlaying()) << c.name;
      world.Step(5);
      c.on(*s, *parent);
      // The Play made while the source was off must not be remembered: only playOnAwake brings the
      // sound back, and from the start rather than from the 0.2 s reached before.
      EXPECT_EQ(s->isPlaying(), playOnAwake) << c.name << " playOnAwake " << playOnAwake;
      EXPECT_FLOAT_EQ(s->time(), 0) << c.name;
    }
  }
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheSourceWakesWithAClip) {
  GameObject* o = world.Spawn("Later");
  // The object stays inactive while the components are set up, so they wake with their clip and
  // playOnAwake already in place.
  o->SetActive(false);
  auto* with = o->AddComponent<AudioSource>();
  with->clip = ClipOf(0.5);
  auto* without = o->AddComponent<AudioSource>();
  without->clip = ClipOf(0.5);
  without->playOnAwake = false;
  auto* noClip = o->AddComponent<AudioSource>();
  o->SetActive(true);
  EXPECT_TRUE(with->isPlaying());
  EXPECT_FALSE(without->isPlaying());
  EXPECT_FALSE(noClip->isPlaying());
  EXPECT_EQ(FramesUntilSilent(with), 25);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheClipAlone) {
  AudioSource* s = Source(ClipOf(1.0));
  s->PlayOneShot(AudioClipRef());  // no clip: nothing happens, nothing fails
  s->PlayOneShot(AudioClipRef(), 0.5f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0u);

  s->PlayOneShot(ClipOf(0.1));
  world.Step(2);
  s->PlayOneShot(ClipOf(0.1));
  EXPECT_EQ(s->oneShotCount(), 2u);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);  // the clip itself never started
  world.Step(3);                  // the first one ends after 5 frames, the second after 7
  EXPECT_EQ(s->oneShotCount(), 1u);
  // The second one-shot has played 3 of its 5 frames, and a source counts as playing until its
  // last one-shot ends.
  EXPECT_EQ(FramesUntilSilent(s), 2);

  // Stop ends the clip and every one-shot.
  s->Play();
  s->PlayOneShot(ClipOf(0.1));
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0u);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionUntilUnPause) {
  AudioSource* s = Source(ClipOf(0.5));
  s->Play();
  world.Step(5);
  s->Pause();
  // 50 frames would outlast the whole 25-frame clip, so an unchanged time shows that the position
  // is held. The 0.4 s left then take 20 frames.
  world.Step(50);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 1e-5);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(FramesUntilSilent(s), 20);
  // Pausing a silent source leaves nothing to resume.
  s->Pause();
  s->UnPause();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SettingTheTimeMovesThePlayingClipWithinIt) {
  AudioSource* s = Source(ClipOf(0.5));
  s->set_time(0.3f);  // not playing: no effect
  EXPECT_FLOAT_EQ(s->time(), 0);
  s->Play();
  s->set_time(0.4f);
  EXPECT_FLOAT_EQ(s->time(), 0.4f);
  EXPECT_EQ(FramesUntilSilent(s), 5);
  s->Play();
  // A negative time lands on the start. A time past the end, set next, finishes the clip on the
  // following frame.
  s->set_time(-3);
  EXPECT_FLOAT_EQ(s->time(), 0);
  s->set_time(9);
  world.Step();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, TimeScaleLeavesSoundAloneWhileTheListenerPauseFreezesIt) {
  AudioSource* s = Source(ClipOf(1.0));
  s->Play();
  Time::setTimeScale(0);
  world.Step(10);
  EXPECT_NEAR(s->time(), 0.2, 1e-5);
  Time::setTimeScale(1);

  // Unlike Pause on a source, the listener's pause leaves isPlaying true while the time stands
  // still. It is a static setting, so it is switched back before the remaining 0.8 s, or 40
  // frames, are counted.
  AudioListener::setPause(true);
  world.Step(100);
  EXPECT_TRUE(AudioListener::pause());
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2, 1e-5);
  EXPECT_TRUE(world.engine.GetSystem<AudioSystem>()->BuildMix().paused);
  AudioListener::setPause(false);
  EXPECT_EQ(FramesUntilSilent(s), 40);
}

TEST_F(AudioSourceTest, TheSystemKnowsEveryWokenSourceAndPlaysOnlyEnabledOnes) {
  AudioSystem& audio = *world.engine.GetSystem<AudioSystem>();
  // Counts are compared with this starting value, so sources that already exist do not matter.
  const std::size_t before = audio.sources().size();
  AudioSource* a = Source(ClipOf(1));
  AudioSource* b = Source(ClipOf(1));
  // Disabling takes a source out of the playing list but not out of the list of known ones; only
  // destruction does that.
  b->set_enabled(false);
  ASSERT_EQ(audio.sources().size(), before + 2);
  EXPECT_EQ(std::count(audio.playingSources().begin(), audio.playingSources().end(), b), 0);
  world.engine.Destroy(&a->gameObject());
  world.Step();
  EXPECT_EQ(audio.sources().size(), before + 1);
  EXPECT_EQ(std::count(audio.sources().begin(), audio.sources().end(), b), 1);
}

TEST_F(AudioSourceTest, TheMixCarriesGainAndDirectionFromTheListener) {
  GameObject* ears = world.Spawn("Camera");
  world.Add<AudioListener>(ears);
  ears->transform().setPosition(Vec3(0, 0, 0));
  // With the listener at the origin, a source's distance is simply the length of its position.
  ears->transform().setEulerAngles(Vec3(0, 90, 0));  // facing +X: world +Z lies to the left

  struct Case {
    const char* name;
    Vec3 at;
    float blend;
    float volume;
    bool mute;
    float listenerVolume;
    // Placed gain is minDistance / distance, with the distance held between 1 and 500 here. The
    // blend mixes it with the flat gain of 1: half placed at 10 m is 0.5 x 1 + 0.5 x 0.1 = 0.55.
    // Both volumes then multiply it.
    float gain;
    // The direction as the listener hears it, x to the right and z ahead, scaled by the blend: a
    // flat source has none.
    Vec3 pan;
  } cases[] = {
      {"flat ignores distance", {0, 0, 10}, 0, 1, false, 1, 1, {0, 0, 0}},
      {"placed: min / distance", {0, 0, 10}, 1, 1, false, 1, 0.1f, {-1, 0, 0}},
      {"inside minDistance", {0.5f, 0, 0}, 1, 1, false, 1, 1, {0, 0, 1}},
      {"beyond maxDistance", {0, 0, -1000}, 1, 1, false, 1, 1.0f / 500, {1, 0, 0}},
      {"half placed", {0, 0, 10}, 0.5f, 1, false, 1, 0.55f, {-0.5f, 0, 0}},
      {"volume and listener volume", {5, 0, 0}, 0, 0.5f, false, 0.5f, 0.25f, {0, 0, 0}},
      {"muted", {5, 0, 0}, 0, 1, true, 1, 0, {0, 0, 0}},
  };
  AudioSystem& audio = *world.engine.GetSystem<AudioSystem>();
  for (const Case& c : cases) {
    AudioSource* s = Source(ClipOf(1));
    s->transform().setPosition(c.at);
    s->spatialBlend = c.blend;
    s->volume = c.volume;
    s->mute = c.mute;
    // The listener's volume is static and outlives a case, so every row sets it; the last row
    // leaves it at 1.
    AudioListener::setVolume(c.listenerVolume);
    s->Play();
    MixFrame mix = audio.BuildMix();
    // A muted source still has a voice in the mix, with gain 0.
    ASSERT_EQ(mix.voices.size(), 1u) << c.name;
    EXPECT_NEAR(mix.voices[0].gain, c.gain, 1e-5) << c.name;
    EXPECT_NEAR(mix.voices[0].pan.x, c.pan.x, 1e-5) << c.name;
    EXPECT_NEAR(mix.voices[0].pan.y, c.pan.y, 1e-5) << c.name;
    EXPECT_NEAR(mix.voices[0].pan.z, c.pan.z, 1e-5) << c.name;
    // Removed at once, so that the next case finds only its own voice.
    world.engine.DestroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioSourceTest, AClipPlayedAtAPointCleansUpAfterItself) {
  AudioSource::PlayClipAtPoint(ClipOf(0.2), Vec3(3, 0, 0));
  GameObject* temp = world.engine.FindObject("/One shot audio");
  ASSERT_NE(temp, nullptr);
  // The raw pointer is no use once the object has gone; this reference turns false instead. The
  // clip lasts 10 frames, and the object must be gone after 11.
  Ref<GameObject> ref(temp);
  EXPECT_TRUE(temp->GetComponent<AudioSource>()->isPlaying());
  EXPECT_FLOAT_EQ(temp->GetComponent<AudioSource>()->spatialBlend, 1);
  world.Step(11);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace cape
