// The ad manager against the local networks: start-up on the main thread, rewards, sound
// during full-screen ads, network priority and the banner's retries.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ads/MyAdsManager.h"
#include "platform/core/Application.h"
#include "ads/AdRequests.h"
#include "platform/audio/AudioListener.h"
#include "platform/kit/ads/AdNetworks.h"
#include "platform/ui/Image.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// A manager in a fresh world whose networks answer after `load` seconds (frames of 0.1 s).
struct AdsWorld {
  explicit AdsWorld(bool admobFill = true, bool vidnetFill = true) {
    MyAdsManager::instance = nullptr;
    AdNetworks& net = AdNetworks::Current();
    net.admob.fill = admobFill;
    net.vidnet.fill = vidnetFill;
    net.admob.closableAfterSeconds = net.vidnet.closableAfterSeconds = 1;
    net.admob.rewardAfterSeconds = net.vidnet.rewardAfterSeconds = 2;
    ads = world.SpawnWith<MyAdsManager>("Ads");
  }
  AdNetworks& net() { return AdNetworks::Current(); }
  int Requests(const std::string& key) { return net().loadRequests[key]; }
  void WatchAndClose() {
    world.RunSeconds(2.5f);
    net().CloseFullScreen();
    world.Step(2);
  }
  test::SceneTestContext world{0.1f};
  MyAdsManager* ads;
};

TEST(MyAdsManagerTest, AdmobStartsOnTheMainThreadAFrameAfterItsCallback) {
  AdsWorld w;
  // The completion arrives on another thread, which only queues the follow-up.
  std::thread::id callbackThread;
  Admob::Initialize([&] { callbackThread = std::this_thread::get_id(); });
  w.world.Step(3);  // init takes 0.2 s from the first frame's start
  EXPECT_NE(callbackThread, std::thread::id());
  EXPECT_NE(callbackThread, std::this_thread::get_id());
  EXPECT_FALSE(w.ads->isAdmobInitialized);  // queued, not yet run
  w.world.Step();
  EXPECT_TRUE(w.ads->isAdmobInitialized);
  // Then, in this order: interstitial, rewarded, banner, native, app-open requests.
  for (const char* kind : {"Admob/interstitial", "Admob/rewarded", "Admob/banner", "Admob/native", "Admob/appopen"})
    EXPECT_EQ(w.Requests(kind), 1) << kind;
  w.world.Step(6);
  EXPECT_TRUE(w.ads->isAdmobInterstitialAvailable);
  EXPECT_TRUE(w.ads->isAdmobRewardedAvailable);
  EXPECT_TRUE(w.ads->isAdmobBannerLoaded);
  EXPECT_TRUE(w.ads->IsNativeAvailable());
  EXPECT_TRUE(w.ads->isVidnetInterstitialAvailable);
  EXPECT_TRUE(w.ads->isVidnetRewardedAvailable);
  EXPECT_EQ(w.ads->AdmobBannerId, "ca-app-pub-3940256099942544/6300978111");
}

TEST(MyAdsManagerTest, ASecondManagerDestroysItself) {
  AdsWorld w;
  MyAdsManager* second = w.world.SpawnWith<MyAdsManager>("Ads2");
  w.world.Step();
  EXPECT_EQ(MyAdsManager::Instance(), w.ads);
  EXPECT_EQ(w.world.engine.FindObject("/Ads2"), nullptr);
  (void)second;
}

TEST(MyAdsManagerTest, ARewardedAdThatFailsToLoadPaysNothing) {
  AdsWorld w(false, false);
  w.world.RunSeconds(2);
  int paid = 0;
  w.ads->ShowRewardedVideos([&] { ++paid; });
  w.world.RunSeconds(5);
  EXPECT_EQ(paid, 0);
  EXPECT_FALSE(w.net().fullScreenShowing());
  EXPECT_TRUE(w.ads->rewardedAction);  // kept until a reward or the next request
  EXPECT_GE(w.Requests("Admob/rewarded"), 2);  // the show turned into a new request
}

TEST(MyAdsManagerTest, ARewardedAdPaysOnceWatchedAndNotWhenClosedEarly) {
  struct Case {
    AdPriority priority;
    float watchSeconds;
    int paid;
  } cases[] = {{AdPriority::Admob, 2.5f, 1}, {AdPriority::Admob, 1.5f, 0},
               {AdPriority::Vidnet, 2.5f, 1}, {AdPriority::Vidnet, 1.5f, 0}};
  for (const Case& c : cases) {
    AdsWorld w;
    w.ads->adPriority = c.priority;
    w.world.RunSeconds(2);
    int paid = 0, standing = 0;
    w.ads->SubscribeRewardedVideoAdCompleted([&] { ++standing; });
    w.ads->ShowRewardedVideos([&] { ++paid; });
    ASSERT_TRUE(w.net().fullScreenShowing());
    EXPECT_EQ(w.net().fullScreen()->network, c.priority == AdPriority::Admob ? "Admob" : "Vidnet");
    w.world.RunSeconds(c.watchSeconds);
    w.net().CloseFullScreen();
    w.world.RunSeconds(1);
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(standing, 0);  // the one-shot action takes the reward
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
  }
}

// The one-shot action is used up when it is paid: the next rewarded ad, shown without one,
// pays the standing listeners and not the earlier action a second time.
TEST(MyAdsManagerTest, AOneShotRewardIsPaidOnceAndTheNextAdPaysTheListeners) {
  for (AdPriority priority : {AdPriority::Admob}) {
    AdsWorld w;
    w.ads->adPriority = priority;
    w.world.RunSeconds(2);
    int paid = 0, standing = 0;
    w.ads->ShowRewardedVideos([&] { ++paid; });
    ASSERT_TRUE(w.net().fullScreenShowing());
    w.WatchAndClose();
    w.world.RunSeconds(2);
    ASSERT_EQ(paid, 1);
    w.ads->SubscribeRewardedVideoAdCompleted([&] { ++standing; });
    w.ads->ShowRewardedVideos();
    ASSERT_TRUE(w.net().fullScreenShowing());
    w.WatchAndClose();
    w.world.RunSeconds(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(standing, 1);
  }
}

// A menu's rewarded button pays through its own callbacks once the ad is watched; a failed
// load pays nothing, and a button whose scene is gone before the ad ends pays nothing either.
TEST(MyAdsManagerTest, ARewardedButtonPaysOnlyForAWatchedAdWhileItLives) {
  struct Case {
    const char* name;
    bool fill, destroyWhileShowing;
    int paid;
  } cases[] = {{"watched", true, false, 1}, {"no fill", false, false, 0}, {"button gone", true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w(c.fill, c.fill);
    w.world.RunSeconds(2);
    auto* button = w.world.SpawnWith<AdRequests>("CoinButton");
    int paid = 0;
    button->onRewarded.AddListener([&] { ++paid; });
    button->ShowRewarded();
    EXPECT_EQ(w.net().fullScreenShowing(), c.fill);
    if (c.destroyWhileShowing) {
      Destroy(&button->gameObject());
      w.world.Step();
    }
    w.world.RunSeconds(2.5f);
    w.net().CloseFullScreen();
    w.world.RunSeconds(1);
    EXPECT_EQ(paid, c.paid);
    if (!c.destroyWhileShowing) EXPECT_EQ(button->rewardsGiven, c.paid);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
  }
}

// A screen that wants the banner shows it while it is active and hides it when it closes.
TEST(MyAdsManagerTest, TheBannerFollowsTheScreenThatAsksForIt) {
  AdsWorld w;
  w.world.RunSeconds(2);
  GameObject* screen = w.world.Spawn("Home");
  screen->SetActive(false);
  screen->AddComponent<AdRequests>()->bannerWhileShown = true;
  ASSERT_TRUE(w.ads->bannerView());
  EXPECT_FALSE(w.ads->bannerView()->visible());
  screen->SetActive(true);
  EXPECT_TRUE(w.ads->bannerView()->visible());
  screen->SetActive(false);
  EXPECT_FALSE(w.ads->bannerView()->visible());
}

// House ads show the configured pictures of the game in turn; without any, a plain poster.
TEST(MyAdsManagerTest, HouseAdsShowTheGamesPicturesInTurn) {
  AdsWorld w;
  w.net().housePictures = {"ui/one.png", "ui/two.png"};
  w.world.RunSeconds(2);
  // The native ad takes its image from the same turn, so only the alternation is fixed.
  std::string previous;
  for (int i = 0; i < 3; ++i) {
    w.ads->ShowInterstitialAds();
    ASSERT_TRUE(w.net().fullScreenShowing());
    const std::string shown = w.net().fullScreen()->picture;
    EXPECT_TRUE(shown == "ui/one.png" || shown == "ui/two.png") << shown;
    EXPECT_NE(shown, previous);
    previous = shown;
    GameObject* picture = w.world.engine.FindObject("/AdFullScreen/Page/Creative/Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetComponent<Image>()->sprite, shown);
    w.world.RunSeconds(1.5f);
    w.net().CloseFullScreen();
    w.world.RunSeconds(1);
  }
  w.net().housePictures.clear();
  w.ads->ShowInterstitialAds();
  ASSERT_TRUE(w.net().fullScreenShowing());
  EXPECT_EQ(w.world.engine.FindObject("/AdFullScreen/Page/Creative/Picture"), nullptr);
}

// Coming back from the background greets the player with an app-open ad, once per return.
TEST(MyAdsManagerTest, AnAppOpenAdGreetsAReturnFromTheBackground) {
  AdsWorld w;
  w.world.RunSeconds(2);
  w.world.Spawn("Ads2")->AddComponent<AdRequests>()->appOpenOnReturn = true;
  w.world.Step(3);
  EXPECT_FALSE(w.ads->isShowingAppOpenAd);
  Application::State().inBackground = true;
  w.world.Step(3);
  EXPECT_FALSE(w.ads->isShowingAppOpenAd);
  Application::State().inBackground = false;
  w.world.Step();
  EXPECT_TRUE(w.ads->isShowingAppOpenAd);
  EXPECT_TRUE(w.net().fullScreenShowing());
}

TEST(MyAdsManagerTest, AFullScreenAdSilencesTheGameUntilItCloses) {
  AdsWorld w;
  w.world.RunSeconds(2);
  w.ads->ShowInterstitialAds();
  ASSERT_TRUE(w.net().fullScreenShowing());
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_TRUE(AudioListener::pause());
  w.net().CloseFullScreen();  // not closable yet
  EXPECT_TRUE(w.net().fullScreenShowing());
  EXPECT_NE(w.world.engine.FindObject("/AdFullScreen"), nullptr);
  w.world.RunSeconds(1.2f);
  EXPECT_TRUE(w.world.engine.FindObject("/AdFullScreen/Page/Close")->activeSelf());
  w.net().CloseFullScreen();
  w.world.Step();
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FALSE(AudioListener::pause());
  EXPECT_EQ(w.world.engine.FindObject("/AdFullScreen"), nullptr);
  EXPECT_EQ(w.Requests("Admob/interstitial"), 2);  // a new one after the close
}

TEST(MyAdsManagerTest, ThePriorityPicksTheFirstNetworkAndFallsBackToTheOther) {
  struct Case {
    AdPriority priority;
    bool admobFill, vidnetFill;
    std::string shows;  // "" for none
    int newAdmobRequests;
  } cases[] = {
      {AdPriority::Admob, true, true, "Admob", 0},   {AdPriority::Admob, false, true, "Vidnet", 1},
      {AdPriority::Vidnet, true, true, "Vidnet", 0}, {AdPriority::Vidnet, true, false, "Admob", 0},
      {AdPriority::Vidnet, false, false, "", 1},
  };
  for (const Case& c : cases) {
    AdsWorld w(c.admobFill, c.vidnetFill);
    w.ads->adPriority = c.priority;
    w.world.RunSeconds(2);
    const int admobBefore = w.Requests("Admob/interstitial"), vidnetBefore = w.Requests("Vidnet/video");
    w.ads->ShowInterstitialAds();
    const FullScreenAd* shown = w.net().fullScreen();
    EXPECT_EQ(shown ? shown->network : std::string(), c.shows);
    EXPECT_EQ(w.Requests("Admob/interstitial"), admobBefore + c.newAdmobRequests);
    if (c.shows.empty()) {
      EXPECT_EQ(w.Requests("Vidnet/video"), vidnetBefore + 1);
    }
  }
}

TEST(MyAdsManagerTest, TheBannerIsTriedThreeTimesThenHandedToVidnetWhenAllowed) {
  for (bool vidnetAllowed : {false, true}) {
    AdsWorld w(false, true);
    w.ads->canShowVidnetBanner = vidnetAllowed;
    w.ads->LoadVidnetBanner();  // before init: ignored
    w.world.RunSeconds(0.5f);
    w.ads->LoadVidnetBanner();
    w.world.RunSeconds(5);
    EXPECT_EQ(w.Requests("Admob/banner"), 3);
    EXPECT_EQ(w.ads->bannerRetryCount, 3);
    EXPECT_FALSE(w.ads->isAdmobBannerLoaded);
    EXPECT_EQ(w.world.engine.FindObject("/AdBanner") != nullptr, vidnetAllowed);
  }
}

TEST(MyAdsManagerTest, AVidnetShowThatIsNotCompletedRestoresTheSoundWithoutReward) {
  AdsWorld w(false, true);
  w.world.RunSeconds(2);
  int standing = 0;
  w.ads->SubscribeRewardedVideoAdCompleted([&] { ++standing; });
  w.ads->ShowVidnetRewarded();
  EXPECT_TRUE(w.ads->isVidnetAdShowing);
  w.world.RunSeconds(1.5f);
  w.net().CloseFullScreen();  // skipped before the reward
  w.world.RunSeconds(1);
  EXPECT_EQ(standing, 0);
  EXPECT_FALSE(w.ads->isVidnetAdShowing);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  // Watched through: the standing listener is paid, 0.5 s after the close.
  w.ads->LoadVidnetRewarded();
  w.world.RunSeconds(1);
  w.ads->ShowVidnetRewarded();
  w.WatchAndClose();
  w.world.RunSeconds(0.6f);
  EXPECT_EQ(standing, 1);
}

TEST(MyAdsManagerTest, ConcurrentRewardSubscriptionsAreAllKept) {
  AdsWorld w;
  std::atomic<int> paid{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) w.ads->SubscribeRewardedVideoAdCompleted([&] { ++paid; });
    });
  for (auto& t : threads) t.join();
  int token = 0;
  w.ads->SubscribeRewardedVideoAdCompleted([&] { paid += 1000; }, &token);
  w.ads->UnsubscribeRewardedVideoAdCompleted(token);
  w.ads->GiveReward();
  EXPECT_EQ(paid.load(), 800);
}

TEST(MyAdsManagerTest, AnAppOpenAdOlderThanFourHoursIsNotShown) {
  AdsWorld w;
  w.world.RunSeconds(2);
  ASSERT_TRUE(w.ads->IsAdAvailable());
  w.ads->loadTime -= 4 * 3600.0;
  w.ads->ShowAdmobAppOpenAd();
  EXPECT_FALSE(w.net().fullScreenShowing());
  w.ads->LoadAdmobAppOpenAd();
  EXPECT_EQ(w.Requests("Admob/appopen"), 2);
  w.world.RunSeconds(1);
  w.ads->ShowAdmobAppOpenAd();
  EXPECT_TRUE(w.ads->isShowingAppOpenAd);
  const auto& log = w.world.engine.log().lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Displayed app open ad"), log.end());
}

}  // namespace
}  // namespace cape
