// The game manager's sound rules, pause, loading bar and restart.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/input/GameControl.h"
#include "platform/storage/SavedValues.h"
#include "shell/GameManager.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/support/SceneTestContext.h"
#include "tests/ui/UiTestKit.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// A scene with the manager, its two sound buttons and two audio sources (one on an inactive
// object, which the sound rule leaves alone).
struct ManagerWorld {
  explicit ManagerWorld(std::map<std::string, int> saved = {}) {
    for (auto& [k, v] : saved) SavedValues::Current().Set(k, v);
    world.SpawnWith<PlayerPrefsManager>("Prefs");
    mute = world.Spawn("Mute");
    unmute = world.Spawn("Unmute");
    music = world.SpawnWith<AudioSource>("Music");
    GameObject* off = world.Spawn("Off");
    off->SetActive(false);
    dormant = world.Add<AudioSource>(off);
    gm = world.SpawnWith<GameManager>("GameManager");
    gm->audioMuteBtn = mute;
    gm->audioUnmuteBtn = unmute;
  }
  int Saved(const std::string& k) { return SavedValues::Current().Get(k); }
  test::SceneTestContext world{0.05f};
  GameObject *mute, *unmute;
  AudioSource *music, *dormant;
  GameManager* gm;
};

TEST(GameManagerTest, StartAppliesTheSavedSoundSetting) {
  struct Case {
    std::map<std::string, int> saved;
    int audioAfter;
    bool soundOn;
  } cases[] = {
      {{}, 1, true},                                // first start: sound on
      {{{"FirstRun", 1}, {"audio", 0}}, 0, false},  // sound kept off
      {{{"FirstRun", 0}, {"audio", 0}}, 1, true},   // after Quit: turned on again
      {{{"FirstRun", 1}, {"audio", 2}}, 2, false},  // anything but 1 is off
  };
  for (auto& c : cases) {
    ManagerWorld m(c.saved);
    m.world.Step();
    EXPECT_EQ(m.Saved("audio"), c.audioAfter);
    EXPECT_EQ(m.Saved("FirstRun"), 1);
    EXPECT_EQ(m.mute->activeSelf(), c.soundOn);
    EXPECT_EQ(m.unmute->activeSelf(), !c.soundOn);
    EXPECT_EQ(m.music->enabled(), c.soundOn);
    EXPECT_TRUE(m.dormant->enabled());  // on an inactive object: not touched
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(m.world.engine.time().targetFrameRate, 20);
  }
}

// A source that has woken and is then deactivated keeps its own enabled flag through the rule,
// and follows the rule again once back.
TEST(GameManagerTest, TheSoundRuleSkipsASourceDeactivatedAfterItWoke) {
  ManagerWorld m;
  m.world.Step();
  ASSERT_TRUE(m.music->enabled());
  m.music->gameObject().SetActive(false);
  SavedValues::Current().Set("audio", 0);
  m.world.Step();
  EXPECT_TRUE(m.music->enabled());
  EXPECT_TRUE(m.unmute->activeSelf());
  m.music->gameObject().SetActive(true);
  m.world.Step();
  EXPECT_FALSE(m.music->enabled());
}

TEST(GameManagerTest, PauseSilencesEverythingAndTheSettingSurvivesIt) {
  ManagerWorld m;
  m.world.Step();
  m.gm->Pause(true);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  m.world.Step();
  EXPECT_FALSE(m.music->enabled());
  EXPECT_TRUE(m.mute->activeSelf());  // buttons unchanged by the pause
  // A source that something else enables while paused is silenced again by the next frame.
  m.music->set_enabled(true);
  m.world.Step();
  EXPECT_FALSE(m.music->enabled());
  // Sound switched off during the pause: the buttons switch at once, and the sources stay off.
  m.gm->TriggerAudio(false);
  EXPECT_EQ(m.Saved("audio"), 0);
  EXPECT_FALSE(m.mute->activeSelf());
  EXPECT_TRUE(m.unmute->activeSelf());
  m.gm->Pause(false);
  m.world.Step(2);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(m.music->enabled());
  m.gm->TriggerAudio(true);
  EXPECT_TRUE(m.music->enabled());
}

TEST(GameManagerTest, RestartWaitsFiveGameSecondsAndStandsStillWhilePaused) {
  test::TempAssets assets;
  assets.WriteProject({"A", "B"});
  assets.Write("scenes/A.json", R"({"objects": [{"name": "Prefs", "components": [{"type": "PlayerPrefsManager"}]},
    {"name": "GameManager", "components": [{"type": "GameManager"}]}]})");
  assets.Write("scenes/B.json", R"({"objects": []})");
  test::SceneTestContext world(0.05f);
  world.UseAssets(assets.dir);
  world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
  world.Step();
  Ref<GameObject> first(world.engine.FindObject("/GameManager"));
  GameManager::Instance()->Pause(true);
  GameManager::Instance()->Restart();
  world.Step(200);  // 10 s of real time, none of game time
  EXPECT_TRUE(first);
  GameManager::Instance()->Pause(false);
  world.Step(99);
  EXPECT_TRUE(first);
  // 5 s reached: the loading sequence starts, and a few frames later the scene is new.
  for (int i = 0; i < 10 && first; ++i) world.Step();
  EXPECT_FALSE(first);
  ASSERT_NE(world.engine.FindObject("/GameManager"), nullptr);
  EXPECT_EQ(world.engine.scenes().activeScene()->buildIndex(), 0);
}

TEST(GameManagerTest, TheLoadingBarShowsProgressOverNineTenths) {
  test::TempAssets assets;
  assets.WriteProject({"A", "Big"});
  assets.Write("scenes/A.json", R"({"objects": [{"name": "Prefs", "components": [{"type": "PlayerPrefsManager"}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"loadingScreen": "/Loading", "loadingBar": "/Loading/Bar"}}]},
    {"name": "Loading", "components": [{"type": "RectTransform"}], "children": [{"name": "Bar", "components": [{"type": "Image"}]}]}]})");
  std::string big = R"({"objects": [)";
  for (int i = 0; i < 3000; ++i) big += std::string(i ? "," : "") + "{\"name\": \"N" + std::to_string(i) + "\"}";
  assets.Write("scenes/Big.json", big + "]}");
  test::SceneTestContext world(0.05f);
  world.UseAssets(assets.dir);
  world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
  world.Step();
  GameObject* loading = world.engine.FindObject("/Loading");
  Image* bar = world.engine.FindObject("/Loading/Bar")->GetComponent<Image>();
  EXPECT_FALSE(loading->activeSelf());
  GameManager::Instance()->LoadScene(1);
  EXPECT_TRUE(loading->activeSelf());
  std::vector<float> fills;
  Ref<Image> barRef(bar);
  for (int i = 0; i < 20 && barRef; ++i) {
    fills.push_back(bar->fillAmount());
    world.Step();
  }
  EXPECT_FALSE(barRef);  // the new scene replaced the old one
  ASSERT_GE(fills.size(), 3u);
  // The bar reaches 1 when the reading is done, one frame before the scene is activated.
  EXPECT_FLOAT_EQ(fills.back(), 1.0f);
  bool middle = false;
  for (float f : fills) middle |= f > 0 && f < 1;
  EXPECT_TRUE(middle);
  EXPECT_EQ(world.engine.scenes().activeScene()->name(), "Big");
}

TEST(GameManagerTest, ALoadOfASceneOutsideTheBuildListHidesTheLoadingScreenAndStays) {
  test::TempAssets assets;
  assets.WriteProject({"A"});
  assets.Write("scenes/A.json", R"({"objects": [{"name": "Prefs", "components": [{"type": "PlayerPrefsManager"}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"loadingScreen": "/Loading", "loadingBar": "/Loading/Bar"}}]},
    {"name": "Loading", "components": [{"type": "RectTransform"}], "children": [{"name": "Bar", "components": [{"type": "Image"}]}]}]})");
  test::SceneTestContext world(0.05f);
  world.UseAssets(assets.dir);
  world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
  world.Step();
  Ref<GameObject> loading(world.engine.FindObject("/Loading"));
  world.engine.log().Clear();
  GameManager::Instance()->LoadScene(9);
  world.Step(3);
  ASSERT_TRUE(loading);  // still the same scene
  EXPECT_FALSE(loading->activeSelf());  // so it no longer covers the screen and its clicks
  EXPECT_EQ(world.engine.scenes().activeScene()->name(), "A");
  const auto& lines = world.engine.log().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot load scene with build index 9: it is not in the build list"), std::string::npos) << lines[0];
  // A later load of a real scene still works.
  GameManager::Instance()->LoadScene(0);
  for (int i = 0; i < 10 && loading; ++i) world.Step();
  EXPECT_FALSE(loading);
}

TEST(GameManagerTest, ClickSoundAndQuit) {
  ManagerWorld m;
  m.world.Step();
  m.gm->PlayButtonAudio();  // no clip: nothing happens
  m.gm->buttonClickAudio = FindAudioClip("synth:click");
  m.gm->PlayButtonAudio();
  auto* source = m.gm->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->playOnAwake);
  EXPECT_EQ(source->oneShotCount(), 1u);
  m.gm->Quit();
  EXPECT_EQ(m.Saved("FirstRun"), 0);
  EXPECT_TRUE(m.world.engine.app().quitRequested);
}

// Losing the focus or going to the background pauses; coming back resumes, unless the player
// had paused before. The pointer is captured only while the keyboard mode plays.
TEST(GameManagerTest, AwayPausesBackResumesAndThePointerIsCapturedOnlyWhilePlaying) {
  ManagerWorld m;
  auto* control = m.world.SpawnWith<GameControl>("Control");
  control->controlMode = GameControl::Keyboard;
  ApplicationState& app = m.world.engine.app();
  m.world.Step();
  EXPECT_TRUE(app.cursorLocked);
  struct Step {
    bool focus, background, pauseFirst;
    float timeScaleAway;
  };
  for (const Step& st : {Step{false, false, false, 0}, Step{true, true, false, 0}, Step{false, false, true, 0}}) {
    if (st.pauseFirst) m.gm->Pause(true);
    app.hasFocus = st.focus;
    app.inBackground = st.background;
    m.world.Step();
    EXPECT_EQ(Time::timeScale(), st.timeScaleAway);
    EXPECT_FALSE(app.cursorLocked) << "away, the pointer is free";
    app.hasFocus = true;
    app.inBackground = false;
    m.world.Step();
    EXPECT_EQ(Time::timeScale(), st.pauseFirst ? 0.0f : 1.0f) << "back: as the player left it";
    EXPECT_EQ(app.cursorLocked, !st.pauseFirst);
    m.gm->Pause(false);
  }
  control->controlMode = GameControl::Touch;
  m.world.Step();
  EXPECT_FALSE(app.cursorLocked) << "touch play leaves the pointer alone";
}

// A pause over a frozen game (a mission's complete or failed panel) resumes it frozen; a panel
// over the screen's middle frees the pointer while the game plays on.
TEST(GameManagerTest, ResumingKeepsAMissionsFreezeAndAPanelFreesThePointer) {
  ManagerWorld m;
  auto* control = m.world.SpawnWith<GameControl>("Control");
  control->controlMode = GameControl::Keyboard;
  ApplicationState& app = m.world.engine.app();
  m.world.Step();
  for (float frozen : {1.0f, 0.0f, 0.5f}) {
    Time::setTimeScale(frozen);
    m.gm->Pause(true);
    m.gm->Pause(true);  // a second pause (the window lost the focus meanwhile) keeps the first's
    EXPECT_EQ(Time::timeScale(), 0.0f);
    m.gm->Pause(false);
    EXPECT_EQ(Time::timeScale(), frozen) << "resumed as the pause found it";
  }
  Time::setTimeScale(1);
  m.world.Step();
  EXPECT_TRUE(app.cursorLocked);
  GameObject* canvas = test::MakeCanvas(m.world);
  GameObject* briefing = test::MakeBox(m.world, canvas, "Briefing", 480, 270, 300);
  m.world.Step();
  EXPECT_FALSE(app.cursorLocked) << "a panel waits for a click";
  EXPECT_EQ(Time::timeScale(), 1.0f) << "and the game plays on";
  briefing->SetActive(false);
  m.world.Step();
  EXPECT_TRUE(app.cursorLocked);
  Time::setTimeScale(0);
  m.world.Step();
  EXPECT_FALSE(app.cursorLocked) << "a frozen game frees it";
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace cape
