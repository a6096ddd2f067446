// Clip references in scene data: synthesised and file clips, bad references, callback
// arguments, and what the dump shows of a source.
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/audio/Wav.h"
#include "platform/data/CallbackList.h"
#include "platform/data/Dump.h"
#include "platform/data/Reflection.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Loads small scenes from JSON and checks how a clip reference in a source, a list or a callback
// argument becomes a clip, fails the load, or comes back out in a dump. The fixture lays out an
// assets folder with one generated WAV file, then each scene test writes its objects with
// WriteScene and calls Load. The component declared here supplies the two places for a clip that
// AudioSource lacks: a list and the arguments of a stored call. The last test looks clips up from
// code, with no scene at all.
class Clicker : public Component {
  CAPE_COMPONENT(Clicker)
public:
  CallbackList onClick;
  std::vector<AudioClipRef> clips;
};
// The names given here are the keys the scene JSON uses, and they reappear in the error paths, as
// in "fields/clips/1".
CAPE_REGISTER(Clicker) {
  b.field("onClick", &Clicker::onClick);
  b.field("clips", &Clicker::clips);
}

class AudioSceneDataTest : public ::testing::Test {
protected:
  // The project and the WAV file are on disk before the world is pointed at the folder. 800
  // samples at 8000 per second make the 0.1 s that the length check expects.
  void SetUp() override {
    assets.WriteProject({"Scene"});
    AudioClip beep;
    beep.frequency = 8000;
    beep.samples.assign(800, 3000);  // 0.1 s
    std::filesystem::create_directories(assets.dir + "/audio");
    WriteWavFile(assets.dir + "/audio/beep.wav", beep);
    world.UseAssets(assets.dir);
  }
  // Returns the path of the written file, which the error cases need as the prefix of the expected
  // message. Each call writes the same path, so a test has one scene at a time.
  std::string WriteScene(const std::string& objects) { return assets.Write("scenes/Scene.json", "{\"objects\": [" + objects + "]}"); }
  // Loads build scene 0, the "Scene" named in SetUp. A DataError from bad data passes through to
  // the caller.
  void Load() { world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0)); }

  // Declared before the world, so it is destroyed after it: the world never outlives its assets
  // object.
  test::TempAssets assets;
  test::SceneTestContext world;
};

// The second Beep source spells the same file through "..", which must neither load a second clip
// nor show up in the dump. It also has playOnAwake off, so one object covers both ways of waking.
TEST_F(AudioSceneDataTest, SourcesLoadTheirClipsAndPlayOnAwake) {
  WriteScene(R"(
    {"name": "Camera", "components": [{"type": "AudioListener"}]},
    {"name": "Siren", "components": [{"type": "AudioSource", "fields": {"clip": "synth:siren", "loop": true, "pitch": 1.5, "spatialBlend": 1}}]},
    {"name": "Beep", "components": [{"type": "AudioSource", "fields": {"clip": "audio/beep.wav"}},
                                     {"type": "AudioSource", "fields": {"clip": "audio/../audio/beep.wav", "playOnAwake": false}}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "fields": {"clip": null}}]},
    {"name": "Button", "components": [{"type": "Clicker", "fields": {
      "clips": ["synth:click", "audio/beep.wav"],
      "onClick": [{"target": "/Quiet", "component": "AudioSource", "method": "PlayOneShot", "args": ["synth:click", 0.5]}]}}]})");
  Load();
  auto* siren = world.engine.FindObject("/Siren")->GetComponent<AudioSource>();
  auto beeps = world.engine.FindObject("/Beep")->GetComponents<AudioSource>();
  auto* quiet = world.engine.FindObject("/Quiet")->GetComponent<AudioSource>();
  auto* button = world.engine.FindObject("/Button")->GetComponent<Clicker>();
  ASSERT_EQ(beeps.size(), 2u);

  EXPECT_EQ(siren->clip, SynthClip("siren"));
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_TRUE(beeps[0]->isPlaying());
  EXPECT_FALSE(beeps[1]->isPlaying());
  // One file, read once: both sources and the list share it.
  EXPECT_EQ(beeps[0]->clip, beeps[1]->clip);
  EXPECT_EQ(button->clips[1], beeps[0]->clip);
  EXPECT_NEAR(beeps[0]->clip->length(), 0.1, 1e-12);
  EXPECT_FALSE(quiet->clip);

  // The stored call turns "synth:click" into a clip and passes 0.5 as the second argument. Quiet
  // has no clip of its own, so only the one-shot can make it play.
  button->onClick.Invoke();
  EXPECT_EQ(quiet->oneShotCount(), 1u);
  EXPECT_TRUE(quiet->isPlaying());

  world.Step(10);  // 0.2 s: the beep has ended, the siren loops on
  Json dump = DumpObject(*world.engine.FindObject("/Siren"), AssetDatabase::Current().project());
  const Json& f = dump["components"][0]["fields"];
  EXPECT_EQ(f["clip"], "synth:siren");
  EXPECT_EQ(f["loop"], true);
  EXPECT_EQ(f["isPlaying"], true);
  // The time counts seconds within the clip, so pitch scales it: 10 frames of 0.02 s at pitch 1.5
  // give 0.3.
  EXPECT_NEAR(f["time"].get<double>(), 0.3, 1e-4);
  EXPECT_EQ(f["playingClip"], "synth:siren");
  EXPECT_FALSE(beeps[0]->isPlaying());
  Json beep = DumpObject(*world.engine.FindObject("/Beep"), AssetDatabase::Current().project());
  // The dump writes the plain path, not the "audio/../audio/beep.wav" that the scene gave.
  EXPECT_EQ(beep["components"][1]["fields"]["clip"], "audio/beep.wav");
  EXPECT_EQ(beep["components"][0]["fields"]["isPlaying"], false);
  Json camera = DumpObject(*world.engine.FindObject("/Camera"), AssetDatabase::Current().project());
  // Volume and pause are set through static calls on AudioListener, yet the dump shows them among
  // the fields of the listener component.
  EXPECT_EQ(camera["components"][0]["fields"]["volume"], 1.0);
  EXPECT_EQ(camera["components"][0]["fields"]["pause"], false);
  Json button_ = DumpObject(*world.engine.FindObject("/Button"), AssetDatabase::Current().project());
  EXPECT_EQ(button_["components"][0]["fields"]["onClick"][0]["args"][0], "synth:click");
}

TEST_F(AudioSceneDataTest, BadClipReferencesNameTheirFileAndPlace) {
  std::string known;
  // The list of known names is built from the synth itself, so adding a clip there does not break
  // the expected messages.
  for (const std::string& n : SynthClipNames()) known += (known.empty() ? "" : ", ") + n;
  // These 16 bytes hold the RIFF and WAVE marks and then four stray letters, so the reader reaches
  // the end at byte 16 without a "fmt " chunk.
  assets.Write("audio/broken.wav", "RIFF....WAVEjunk");
  // Expected paths count from zero at every level: the Clicker in "call argument" is the second
  // component, hence components/1, and its first argument is args/0.
  struct Case {
    const char* name;
    std::string objects;
    std::string expected;  // after "<file>: "; empty: the broken WAV file's own error
  } cases[] = {
      {"unknown synth", R"({"name": "X", "components": [{"type": "AudioSource", "fields": {"clip": "synth:nonexistent"}}]})",
       "/objects/0/components/0/fields/clip: unknown synthesised clip \"nonexistent\" (known: " + known + ")"},
      {"missing file", R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "AudioSource", "fields": {"clip": "audio/nope.wav"}}]}]})",
       "/objects/0/children/0/components/0/fields/clip: no audio file \"audio/nope.wav\" in the assets folder"},
      {"not a wav", R"({"name": "X", "components": [{"type": "AudioSource", "fields": {"clip": "audio/beep.mp3"}}]})",
       "/objects/0/components/0/fields/clip: an audio clip is \"synth:NAME\" or the path of a .wav file in the assets folder, found \"audio/beep.mp3\""},
      {"outside the assets", R"({"name": "X", "components": [{"type": "AudioSource", "fields": {"clip": "../beep.wav"}}]})",
       "/objects/0/components/0/fields/clip: asset path \"../beep.wav\" must be relative and inside the assets folder"},
      {"wrong type", R"({"name": "X", "components": [{"type": "AudioSource", "fields": {"clip": 3}}]})",
       "/objects/0/components/0/fields/clip: expected an audio clip (\"synth:NAME\" or a .wav path) or null, found the whole number 3"},
      {"in a list", R"({"name": "X", "components": [{"type": "Clicker", "fields": {"clips": ["synth:click", "synth:clack"]}}]})",
       "/objects/0/components/0/fields/clips/1: unknown synthesised clip \"clack\" (known: " + known + ")"},
      {"call argument", R"({"name": "X", "components": [{"type": "AudioSource"}, {"type": "Clicker", "fields": {"onClick": [{"target": "/X", "component": "AudioSource", "method": "PlayOneShot", "args": ["synth:boom", 1]}]}}]})",
       "/objects/0/components/1/fields/onClick/0/args/0: unknown synthesised clip \"boom\" (known: " + known + ")"},
      {"broken file", R"({"name": "X", "components": [{"type": "AudioSource", "fields": {"clip": "audio/broken.wav"}}]})", ""},
  };
  for (const Case& c : cases) {
    const std::string file = WriteScene(c.objects);
    try {
      Load();
      // Reached only when the load did not throw. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const DataError& e) {
      // A clip that cannot be parsed is reported against the WAV file itself, while every other
      // case names the scene file and the place in it.
      if (c.expected.empty())
        EXPECT_EQ(std::string(e.what()), assets.dir + "/audio/broken.wav: byte 16: no \"fmt \" chunk")
            << c.name;
      else
        EXPECT_EQ(std::string(e.what()), file + ": " + c.expected) << c.name;
    }
  }
}

TEST_F(AudioSceneDataTest, ClipsAreFoundFromCodeByTheirDataForm) {
  EXPECT_EQ(FindAudioClip("synth:pickup"), SynthClip("pickup"));
  EXPECT_EQ(FindAudioClip("audio/beep.wav"), FindAudioClip("audio/beep.wav"));
  try {
    FindAudioClip("synth:pikcup");
    ADD_FAILURE() << "found";
  } catch (const DataError& e) {
    // With no scene file to blame, the error carries the reference that was asked for as its file.
    EXPECT_EQ(e.file(), "synth:pikcup");
  }
}

}  // namespace
}  // namespace cape
