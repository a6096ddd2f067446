// The screens between launch and a mission: consent and the progress screens, the intro, the
// connectivity alert, the level selection, the one-shot button and sharing.
#include <gtest/gtest.h>

#include "ads/MyAdsManager.h"
#include "missions/My_Level_Manager.h"
#include "platform/kit/ads/AdNetworks.h"
#include "platform/storage/SavedValues.h"
#include "shell/ButtonEventsAssign.h"
#include "shell/Level_Selection.h"
#include "shell/Loading.h"
#include "shell/PlayerPrefsManager.h"
#include "shell/SocialSharing.h"
#include "shell/Splash.h"
#include "shell/internetChecker.h"
#include "shell/video.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// A world with a build list of eight empty scenes, so that loads by index finish.
struct ShellWorld {
  // The project list and all eight scene files are written before the world is pointed at the
  // folder, and the saved values go in before the manager is spawned, so whatever a test adds
  // later finds both in place.
  explicit ShellWorld(std::map<std::string, int> saved = {}) {
    assets.WriteProject({"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"});
    for (int i = 0; i < 8; ++i) assets.Write("scenes/S" + std::to_string(i) + ".json", R"({"objects": []})");
    world.UseAssets(assets.dir);
    for (auto& [k, v] : saved) SavedValues::Current().Set(k, v);
    world.SpawnWith<PlayerPrefsManager>("Prefs");
  }
  // Gives -1 when no scene is active, which matches no build index, so a comparison simply fails
  // instead of reading through null.
  int ActiveIndex() {
    Scene* s = world.engine.scenes().activeScene();
    return s ? s->buildIndex() : -1;
  }
  bool Logged(const std::string& line) {
    const auto& l = world.engine.log().lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // A line that starts with `start` and ends with `end`.
  bool LoggedWith(const std::string& start, const std::string& end) {
    // The length check comes first, so the two pieces cannot overlap and the subtraction for the
    // tail cannot wrap below zero. With "ab" and "bc", the line "abc" has 3 characters against the
    // 4 needed and is no match.
    for (const std::string& l : world.engine.log().lines())
      if (l.size() >= start.size() + end.size() && l.compare(0, start.size(), start) == 0 &&
          l.compare(l.size() - end.size(), end.size(), end) == 0)
        return true;
    return false;
  }
  // Declared before the world, so it is destroyed after it and the assets outlive the engine that
  // uses them.
  test::TempAssets assets;
  test::SceneTestContext world{0.05f};
};

// Builds a progress screen with its bar, percent text and hidden cover, and hands it back
// inactive. The caller sets what else the screen needs and then activates it, which is when its
// run begins.
template <class T> T* ProgressScreenIn(ShellWorld& w, Image** bar, Text** text, float startFill = 0) {
  GameObject* o = w.world.Spawn("Screen");
  // Switched off before the component is added, so the screen cannot start while its fields are
  // still unset.
  o->SetActive(false);
  T* screen = w.world.Add<T>(o);
  *bar = w.world.Add<Image>(w.world.Spawn("Bar", o));
  (*bar)->setFillAmount(startFill);
  *text = w.world.Add<Text>(w.world.Spawn("Percent", o));
  screen->slider = *bar;
  screen->loadingText = *text;
  screen->LoadingScreen = w.world.Spawn("Cover", o);
  screen->LoadingScreen->SetActive(false);
  return screen;
}

TEST(ShellScreensTest, AFreshInstallWaitsOnTheConsentPanel) {
  ShellWorld w;
  Image* bar;
  Text* text;
  Splash* splash = ProgressScreenIn<Splash>(w, &bar, &text);
  GameObject* panel = w.world.Spawn("Privacy", &splash->gameObject());
  panel->SetActive(false);
  splash->PrivacyP = panel;
  splash->gameObject().SetActive(true);
  // Twenty seconds is more than twice the nine that a run takes once consent is given, so an empty
  // text and an empty bar mean the screen is waiting, not slow.
  w.world.RunSeconds(20);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(bar->fillAmount(), 0);
  // The two links open the game's own documents from its assets; one missing is only reported.
  w.assets.Write(splash->privacyPolicyUrl, "<!DOCTYPE html><title>Privacy</title>");
  // Just the privacy document was written, so these two calls cover both outcomes: one opens, the
  // other is reported. The panel has to stay up after either, since reading is not accepting.
  splash->PrivacyPolicy();
  splash->Termsandcondiction();
  EXPECT_TRUE(panel->activeSelf());
  // The middle of the line is the temporary folder's path, which differs from run to run, so the
  // two ends are matched.
  EXPECT_TRUE(w.LoggedWith("open document: ", "/docs/privacy.html"));
  EXPECT_TRUE(w.LoggedWith("warning: could not open document docs/terms.html: ", " is no file"));

  // Accepting stores the consent under "PTC", hides the panel and starts the run, whose first sign
  // is the text going from empty to "0%".
  splash->Accept();
  EXPECT_EQ(SavedValues::Current().Get("PTC"), 1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(text->text, "0%");
  // A step takes three seconds and adds a fifth: 20% after 3 seconds, 40% after 6. The step at 9
  // seconds starts the load.
  for (const char* e : {"20%", "40%"}) {
    w.world.RunSeconds(3);
    EXPECT_EQ(text->text, e);
  }
  EXPECT_FALSE(splash->LoadingScreen->activeSelf());
  w.world.RunSeconds(3);  // the third step begins the load: the bar falls back to its progress
  EXPECT_TRUE(splash->LoadingScreen->activeSelf());
  w.world.RunSeconds(1);
  EXPECT_EQ(w.ActiveIndex(), 2);  // the intro
}

TEST(ShellScreensTest, WithConsentStoredTheIntroOpensAfterNineSecondsAndTheLoad) {
  ShellWorld w({{"PTC", 1}});
  Image* bar;
  Text* text;
  Splash* splash = ProgressScreenIn<Splash>(w, &bar, &text);
  // The panel is spawned active here, unlike in the test before, so finding it hidden one frame
  // later shows that the screen itself put it away.
  splash->PrivacyP = w.world.Spawn("Privacy", &splash->gameObject());
  splash->gameObject().SetActive(true);
  w.world.Step();
  EXPECT_FALSE(splash->PrivacyP->activeSelf());
  // Just short of the ninth second the intro must not be open. The extra second afterwards covers
  // the last tenth and the load.
  w.world.RunSeconds(8.9f);
  EXPECT_NE(w.ActiveIndex(), 2);
  w.world.RunSeconds(1);
  EXPECT_EQ(w.ActiveIndex(), 2);
}

TEST(ShellScreensTest, AFullStartingBarStaysFullAndATimeScaleOfZeroHoldsTheRun) {
  ShellWorld w;
  Image* bar;
  Text* text;
  // Starting at 0.9, the first step carries the bar to its end, and both the fill and the text
  // have to stop at full instead of running past it.
  Loading* screen = ProgressScreenIn<Loading>(w, &bar, &text, 0.9f);
  screen->gameObject().SetActive(true);
  w.world.RunSeconds(2.6f);
  EXPECT_EQ(text->text, "100%");
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  // The screen's waits follow scaled time, so ten seconds at scale zero must not bring it to the
  // load, which would show the cover.
  Time::setTimeScale(0);
  w.world.RunSeconds(10);
  EXPECT_EQ(w.world.engine.FindObject("/Screen")->GetComponent<Loading>()->LoadingScreen->activeSelf(), false);
  // Put back because the scale is set through a static call and does not belong to this world.
  Time::setTimeScale(1);
}

// The load's own progress ends at 0.9 before the scene switches: the bar reads it as full.
TEST(ShellScreensTest, TheLoadBarIsFullWhenTheReadingIsDone) {
  ShellWorld w;
  Image* bar;
  Text* text;
  Loading* screen = ProgressScreenIn<Loading>(w, &bar, &text);
  screen->gameObject().SetActive(true);
  std::string last;
  float lastFill = -1;
  // The frame limit turns a load that never finishes into a failed assertion below instead of an
  // endless loop.
  for (int frame = 0; frame < 300 && w.ActiveIndex() != 7; ++frame) {
    // Read before the step, so the values kept are those of the last frame in which the screen
    // existed. Once scene 7 has replaced it the lookup gives null and the last reading stays.
    if (GameObject* o = w.world.engine.FindObject("/Screen/Percent")) last = o->GetComponent<Text>()->text;
    if (GameObject* o = w.world.engine.FindObject("/Screen/Bar")) lastFill = o->GetComponent<Image>()->fillAmount();
    w.world.Step();
  }
  ASSERT_EQ(w.ActiveIndex(), 7);
  EXPECT_EQ(last, "100%");
  EXPECT_FLOAT_EQ(lastFill, 1.0f);
}

TEST(ShellScreensTest, TheLevelLoadingScreenAsksForOneInterstitialAsTheLoadBegins) {
  for (bool withManager : {false, true}) {
    ShellWorld w;
    // The instance is static, so a manager left from the previous round or another test would
    // otherwise make the round without one meaningless.
    MyAdsManager::instance = nullptr;
    if (withManager) {
      w.world.SpawnWith<MyAdsManager>("Ads");
      w.world.RunSeconds(2);
    }
    Image* bar;
    Text* text;
    Loading* screen = ProgressScreenIn<Loading>(w, &bar, &text);
    screen->gameObject().SetActive(true);
    // The load begins about 7.5 seconds in. The checks at 7.4 and 7.6 seconds bracket that moment,
    // so an ad that comes too early fails as well as one that comes too late.
    w.world.RunSeconds(7.4f);
    EXPECT_FALSE(AdNetworks::Current().fullScreenShowing());
    w.world.RunSeconds(0.2f);
    EXPECT_EQ(AdNetworks::Current().fullScreenShowing(), withManager);
    w.world.RunSeconds(2);
    // The level scene has to open in both rounds, so neither a missing manager nor an ad on the
    // screen may hold up the load.
    EXPECT_EQ(w.ActiveIndex(), 7);
    EXPECT_EQ(AdNetworks::Current().loadRequests["Admob/interstitial"], withManager ? 1 : 0);  // asked once: a second ask would request again
  }
}

TEST(ShellScreensTest, TheIntroLiftsItsCoverThenOpensTheMainMenu) {
  ShellWorld w;
  GameObject* o = w.world.Spawn("Intro");
  o->SetActive(false);
  auto* intro = w.world.Add<video>(o);
  intro->bgimg = w.world.Spawn("Cover", o);
  // Hidden beforehand, so seeing the cover after one frame proves that the intro raised it.
  intro->bgimg->SetActive(false);
  o->SetActive(true);
  w.world.Step();
  EXPECT_TRUE(intro->bgimg->activeSelf());
  w.world.RunSeconds(1.5f);
  EXPECT_FALSE(intro->bgimg->activeSelf());
  EXPECT_NE(w.ActiveIndex(), 1);
  // Together with the 1.5 seconds above this makes 5.6, by which time scene 1 must be active.
  w.world.RunSeconds(4.1f);
  EXPECT_EQ(w.ActiveIndex(), 1);
}

TEST(ShellScreensTest, TheConnectivityAlertFollowsTheNetworkWithinAFrame) {
  ShellWorld w;
  auto* checker = w.world.SpawnWith<internetChecker>("Checker");
  checker->AlertCanvas = w.world.Spawn("Alert");
  const struct {
    int reachability;
    bool alert;
  } cases[] = {{0, true}, {1, false}, {0, true}, {2, false}};
  // The sequence goes offline, online, offline and online again, so both directions of the change
  // are checked on the same component. Reachability 0 shows the alert; 1 and 2 both hide it.
  for (auto c : cases) {
    w.world.engine.app().internetReachability = c.reachability;
    w.world.Step();
    EXPECT_EQ(checker->AlertCanvas->activeSelf(), c.alert) << c.reachability;
  }
}

// A level page with five locked buttons on top of the eight-scene world. The page is left
// inactive, so a test can set further state before activating it, and the saved progress is in the
// store before the page exists.
struct LevelWorld : ShellWorld {
  explicit LevelWorld(int unlocked) : ShellWorld({{"unlockLevels", unlocked}}) {
    GameObject* o = world.Spawn("Levels");
    o->SetActive(false);
    levels = world.Add<Level_Selection>(o);
    levels->button_panel = world.Spawn("Buttons", o);
    levels->Loading_pnel = world.Spawn("Cover", o);
    levels->Loading_pnel->SetActive(false);
    levels->GameMode = world.Spawn("GameMode", o);
    levels->GameMode->SetActive(false);
    for (int i = 0; i < 5; ++i) {
      auto* b = world.Add<Button>(world.Spawn("Level" + std::to_string(i), levels->button_panel.get()));
      // Starts locked, so a button found open later was opened by the page.
      b->interactable = false;
      levels->Buttons.push_back(b);
      // Pushed in the same pass as the button, which keeps the two lists parallel: lock i belongs
      // to button i.
      levels->Lockimages.push_back(world.Spawn("Lock", &b->gameObject()));
    }
  }
  Level_Selection* levels;
};

TEST(ShellScreensTest, LevelButtonsUnlockUpToTheSavedProgress) {
  // Progress 0 opens the first button alone, 2 opens three and 4 opens all five. With 9 the
  // progress lies beyond the buttons, and the page must not run off the end of its lists.
  for (int unlocked : {0, 2, 4, 9}) {
    LevelWorld w(unlocked);
    w.levels->gameObject().SetActive(true);
    w.world.Step();
    for (int i = 0; i < 5; ++i) {
      const bool open = i <= unlocked;
      EXPECT_EQ(w.levels->Buttons[i]->interactable, open) << unlocked << " " << i;
      EXPECT_EQ(w.levels->Lockimages[i]->activeSelf(), !open) << unlocked << " " << i;
    }
    // The fixture adds no audio source, so the page must have got one for itself.
    EXPECT_NE(w.levels->audioSource.get(), nullptr);
  }
}

TEST(ShellScreensTest, ALevelButtonStoresTheLevelAndOpensTheLevelLoadingScreen) {
  LevelWorld w(3);
  w.levels->gameObject().SetActive(true);
  w.world.Step();
  // The level is stored before the scene changes, because the scenes that follow can learn the
  // choice from the saved values. Scene 6 is the level loading screen.
  w.levels->click_level_btn(3);
  EXPECT_EQ(SavedValues::Current().Get("CurrentLevel"), 3);
  w.world.Step();
  EXPECT_EQ(w.ActiveIndex(), 6);
}

TEST(ShellScreensTest, AfterACompletedMissionTheCoverStaysThenTheModePageOpens) {
  LevelWorld w(0);
  MyAdsManager::instance = nullptr;
  w.world.SpawnWith<MyAdsManager>("Ads");
  w.world.RunSeconds(2);
  // The flag is static and is up just while the page starts. Lowering it after the first frame
  // shows that the page reads it at the start, and keeps it from reaching other tests.
  My_Level_Manager::adoncomplete = true;
  w.levels->gameObject().SetActive(true);
  w.world.Step();
  My_Level_Manager::adoncomplete = false;
  EXPECT_TRUE(w.levels->Loading_pnel->activeSelf());
  // The cover is up from the first frame, the ad appears between 2.4 and 2.6 seconds, and by 4.6
  // seconds the cover has given way to the mode page.
  w.world.RunSeconds(2.4f);
  EXPECT_FALSE(AdNetworks::Current().fullScreenShowing());
  w.world.RunSeconds(0.2f);
  EXPECT_TRUE(AdNetworks::Current().fullScreenShowing());
  EXPECT_FALSE(w.levels->GameMode->activeSelf());
  w.world.RunSeconds(2);
  EXPECT_FALSE(w.levels->Loading_pnel->activeSelf());
  EXPECT_TRUE(w.levels->GameMode->activeSelf());
}

TEST(ShellScreensTest, AOneShotButtonRunsItsCallbacksOnceAndDisappears) {
  ShellWorld w;
  auto* button = w.world.SpawnWith<Button>("Once");
  int bound = 0, armed = 0;
  button->onClick.AddListener([&] { ++bound; });  // a handler added before arming is replaced
  auto* once = w.world.SpawnWith<ButtonEventsAssign>("Arm");
  once->Button = button;
  once->OnButtonClick.AddListener([&] { ++armed; });
  button->gameObject().SetActive(false);
  once->AssignEvents();
  EXPECT_TRUE(button->gameObject().activeSelf()) << "arming shows the button";
  button->onClick.Invoke();
  // The second press must find nothing left to run, so the count stays at 1.
  button->onClick.Invoke();
  EXPECT_EQ(armed, 1);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(button->gameObject().activeSelf());
  // Armed again, it is there again for one more press.
  once->AssignEvents();
  EXPECT_TRUE(button->gameObject().activeSelf());
  button->onClick.Invoke();
  // Two and not three: arming again replaces the earlier callback instead of adding another beside
  // it.
  EXPECT_EQ(armed, 2);
  EXPECT_FALSE(button->gameObject().activeSelf());
}

TEST(ShellScreensTest, SharingOnADesktopCopiesTheTextAndSaysSo) {
  ShellWorld w;
  auto* share = w.world.SpawnWith<SocialSharing>("Share");
  share->shareNotice = w.world.Add<Text>(w.world.Spawn("Notice"));
  EXPECT_EQ(share->ShareText(), "Check out Cape City? \nhttps://play.google.com/store/apps/details?id=com.capecity.game");
  std::string clipboard;
  // Captures the text instead of touching the real clipboard. Returning true reports success,
  // which is what leads to the "copied" notice.
  w.world.engine.app().setClipboard = [&](const std::string& t) {
    clipboard = t;
    return true;
  };
  share->ShareAapp();
  EXPECT_EQ(clipboard, share->ShareText());
  EXPECT_EQ(share->shareNotice->text, "Link copied to the clipboard");
  // The notice takes itself down after about three seconds.
  w.world.RunSeconds(3.1f);
  EXPECT_FALSE(share->shareNotice->gameObject().activeSelf());
  share->RateUS();
  EXPECT_TRUE(w.Logged("open address: https://play.google.com/store/apps/details?id=com.capecity.game"));
}

}  // namespace
}  // namespace cape
