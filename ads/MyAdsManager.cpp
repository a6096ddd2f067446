/*
 * Serves ads from two networks, AdMob and Vidnet. Start initialises both; AdMob requests wait for
 * isAdmobInitialized, and the Vidnet interstitial and rewarded loads begin when its own
 * initialisation completes. Load callbacks set availability flags, which the Show methods read to
 * pick a network or to start a load instead. Interstitial and rewarded shows mute the game first,
 * and their closing callbacks restore the sound. Rewards from both networks meet in GiveReward.
 * Network callbacks that touch the manager hold a Ref to it and do nothing once it is gone.
 */
#include "ads/MyAdsManager.h"

#include <cstdio>

#include "platform/audio/AudioListener.h"
#include "platform/kit/ads/AdNetworks.h"

namespace cape {

Ref<MyAdsManager> MyAdsManager::instance;

CAPE_REGISTER(MyAdsManager) {
  b.stateFn("instance", [](const MyAdsManager&) { return instance; });
  b.field("AD_Panel", &MyAdsManager::AD_Panel);
  b.field("adsType", &MyAdsManager::adsType);
  b.field("adPriority", &MyAdsManager::adPriority);
  b.field("AdmobBannerPosition", &MyAdsManager::AdmobBannerPosition);
  b.field("AdmobAppId", &MyAdsManager::AdmobAppId);
  b.field("AdmobBannerId", &MyAdsManager::AdmobBannerId);
  b.field("AdmobInterstitialID", &MyAdsManager::AdmobInterstitialID);
  b.field("AdmobRVId", &MyAdsManager::AdmobRVId);
  b.field("AdmobNativeId", &MyAdsManager::AdmobNativeId);
  b.field("AdmobAppOpenId", &MyAdsManager::AdmobAppOpenId);
  b.field("VidnetBannerPosition", &MyAdsManager::VidnetBannerPosition);
  b.field("VidnetGameId", &MyAdsManager::VidnetGameId);
  b.field("VidnetBannerId", &MyAdsManager::VidnetBannerId);
  b.field("VidnetInterstitialId", &MyAdsManager::VidnetInterstitialId);
  b.field("VidnetRewardedId", &MyAdsManager::VidnetRewardedId);
  b.field("canShowVidnetBanner", &MyAdsManager::canShowVidnetBanner);
  b.field("isDebugLog", &MyAdsManager::isDebugLog);
  b.field("OnBannerAdLoadEvent", &MyAdsManager::OnBannerAdLoadEvent);
  b.field("OnBannerAdFailToLoadEvent", &MyAdsManager::OnBannerAdFailToLoadEvent);
  b.field("OnInterstitialLoadedEvent", &MyAdsManager::OnInterstitialLoadedEvent);
  b.field("OnInterstitialClosedEvent", &MyAdsManager::OnInterstitialClosedEvent);
  b.field("OnRewardedLoadedEvent", &MyAdsManager::OnRewardedLoadedEvent);
  b.field("OnUserEarnedRewardEvent", &MyAdsManager::OnUserEarnedRewardEvent);
  b.field("OnRewardedClosedEvent", &MyAdsManager::OnRewardedClosedEvent);
  b.state("isAdmobBannerLoaded", &MyAdsManager::isAdmobBannerLoaded);
  b.state("isAdmobRewardedAvailable", &MyAdsManager::isAdmobRewardedAvailable);
  b.state("isAdmobInterstitialAvailable", &MyAdsManager::isAdmobInterstitialAvailable);
  b.state("isVidnetRewardedAvailable", &MyAdsManager::isVidnetRewardedAvailable);
  b.state("isVidnetInterstitialAvailable", &MyAdsManager::isVidnetInterstitialAvailable);
  b.state("isVidnetAdShowing", &MyAdsManager::isVidnetAdShowing);
  b.state("isShowingAppOpenAd", &MyAdsManager::isShowingAppOpenAd);
  b.state("isAdmobInitialized", &MyAdsManager::isAdmobInitialized);
  b.state("isNativeLoaded", &MyAdsManager::isNativeLoaded);
  b.state("loadTime", &MyAdsManager::loadTime);
  b.state("bannerRetryCount", &MyAdsManager::bannerRetryCount);
  // A std::function has no value to print, so the state only tells whether an action is waiting.
  b.stateFn("rewardedAction", [](const MyAdsManager& m) { return static_cast<bool>(m.rewardedAction); });
  b.stateFn("admobNativeAd", [](const MyAdsManager& m) { return m.admobNativeAd ? m.admobNativeAd->headline : std::string(); });
  b.stateFn("bannerView", [](const MyAdsManager& m) { return static_cast<bool>(m.bannerView()); });
  b.stateFn("interstitialAd", [](const MyAdsManager& m) { return static_cast<bool>(m.interstitialAd()); });
  b.stateFn("rewardedAd", [](const MyAdsManager& m) { return static_cast<bool>(m.rewardedAd()); });
  b.op("RequestAdmobBanner", &MyAdsManager::RequestAdmobBanner);
  b.op("OnAdmobBannerAdLoaded", &MyAdsManager::OnAdmobBannerAdLoaded);
  b.op("OnAdmobBannerAdFailToLoad", &MyAdsManager::OnAdmobBannerAdFailToLoad);
  b.op("ShowAdmobBanner", &MyAdsManager::ShowAdmobBanner);
  b.op("HideAdmobBanner", &MyAdsManager::HideAdmobBanner);
  b.op("DestroyAdmobBannerAd", &MyAdsManager::DestroyAdmobBannerAd);
  b.op("LoadVidnetBanner", &MyAdsManager::LoadVidnetBanner);
  b.op("ShowVidnetBanner", &MyAdsManager::ShowVidnetBanner);
  b.op("HideVidnetBanner", &MyAdsManager::HideVidnetBanner);
  b.op("ShowBanner", &MyAdsManager::ShowBanner);
  b.op("HideBanner", &MyAdsManager::HideBanner);
  b.op("OnInterstitialLoaded", &MyAdsManager::OnInterstitialLoaded);
  b.op("OnInterstitialClosed", &MyAdsManager::OnInterstitialClosed);
  b.op("LoadVidnetInterstitial", &MyAdsManager::LoadVidnetInterstitial);
  b.op("ShowAdmobInterstitial", &MyAdsManager::ShowAdmobInterstitial);
  b.op("ShowVidnetInterstitial", &MyAdsManager::ShowVidnetInterstitial);
  b.op("ShowInterstitialAds", &MyAdsManager::ShowInterstitialAds);
  b.op("InitializeAdmobRewardedAd", &MyAdsManager::InitializeAdmobRewardedAd);
  b.op("RequestAdmobRewardedAd", &MyAdsManager::RequestAdmobRewardedAd);
  b.op("OnRewardedLoaded", &MyAdsManager::OnRewardedLoaded);
  b.op("OnRewardEarned", &MyAdsManager::OnRewardEarned);
  b.op("OnRewardClosed", &MyAdsManager::OnRewardClosed);
  b.op("LoadVidnetRewarded", &MyAdsManager::LoadVidnetRewarded);
  b.op("ShowAdmobRewarded", &MyAdsManager::ShowAdmobRewarded);
  b.op("ShowVidnetRewarded", &MyAdsManager::ShowVidnetRewarded);
  // The cast picks the overload without arguments; the bare name would be ambiguous, because a
  // second overload takes an action.
  b.op("ShowRewardedVideos", static_cast<void (MyAdsManager::*)()>(&MyAdsManager::ShowRewardedVideos));
  b.op("GiveReward", &MyAdsManager::GiveReward);
  b.op("LoadAdmobAppOpenAd", &MyAdsManager::LoadAdmobAppOpenAd);
  b.op("ShowAdmobAppOpenAd", &MyAdsManager::ShowAdmobAppOpenAd);
  b.op("InitializeVidnetAds", &MyAdsManager::InitializeVidnetAds);
}

namespace {
// Climbs to the topmost parent, since the manager may sit below other objects and it is the root
// that is handed to DontDestroyOnLoad. An object without a parent is its own root.
GameObject& RootOf(GameObject& o) {
  GameObject* r = &o;
  while (r->parent()) r = r->parent();
  return *r;
}
// An event list that the scene data left empty is bound to its handler, so a manager made
// in code keeps its load state too.
void BindDefault(CallbackList& list, MyAdsManager* m, void (MyAdsManager::*handler)()) {
  if (list.calls.empty()) list.AddListener([m, handler] { (m->*handler)(); });
}
}  // namespace

MyAdsManager* MyAdsManager::Instance() {
  // Searches only while no live manager is known, so a call that comes before the manager's Awake
  // still finds it. With no manager in the loaded scenes the result is null, which callers must
  // check.
  if (!instance) {
    instance = Engine::Current().FindObjectOfType<MyAdsManager>();
    if (instance) Engine::Current().DontDestroyOnLoad(RootOf(instance->gameObject()));
  }
  return instance.get();
}

// The first manager to arrive becomes the instance. A later one, for example when the first scene
// is loaded again, destroys its own object and returns before any handler is bound. If Instance()
// has already found this very object, neither branch runs and only the default handlers are bound.
void MyAdsManager::Awake() {
  if (!instance) {
    instance = this;
    Engine::Current().DontDestroyOnLoad(RootOf(gameObject()));
  } else if (instance.get() != this) {
    Engine::Current().Destroy(&gameObject());
    return;
  }
  BindDefault(OnBannerAdLoadEvent, this, &MyAdsManager::OnAdmobBannerAdLoaded);
  BindDefault(OnBannerAdFailToLoadEvent, this, &MyAdsManager::OnAdmobBannerAdFailToLoad);
  BindDefault(OnInterstitialLoadedEvent, this, &MyAdsManager::OnInterstitialLoaded);
  BindDefault(OnInterstitialClosedEvent, this, &MyAdsManager::OnInterstitialClosed);
  BindDefault(OnRewardedLoadedEvent, this, &MyAdsManager::OnRewardedLoaded);
  BindDefault(OnUserEarnedRewardEvent, this, &MyAdsManager::OnRewardEarned);
  BindDefault(OnRewardedClosedEvent, this, &MyAdsManager::OnRewardClosed);
}

// Overwrites all six AdMob ids, so those from the scene data have no effect in test mode. The
// Vidnet ids stay as they are.
void MyAdsManager::ApplyTestIds() {
  AdmobAppId = "ca-app-pub-3940256099942544~3347511713";
  AdmobBannerId = "ca-app-pub-3940256099942544/6300978111";
  AdmobInterstitialID = "ca-app-pub-3940256099942544/1033173712";
  AdmobRVId = "ca-app-pub-3940256099942544/5224354917";
  AdmobNativeId = "ca-app-pub-3940256099942544/2247696110";
  AdmobAppOpenId = "ca-app-pub-3940256099942544/3419835294";
}

void MyAdsManager::Start() {
  // The ids must be replaced before Admob::Initialize is called, because the requests made on its
  // completion read them.
  if (adsType == AdsType::TestAds) ApplyTestIds();
  InitializeVidnetAds();
  Admob::SetAppPauseOnBackground(true);
  Ref<MyAdsManager> self(this);
  // The completion may come from a network thread: it only hands the work to the main thread.
  AdNetworks* net = &AdNetworks::Current();
  // `net` is looked up here rather than inside the completion, and `self` is tested only in the
  // inner step, once the work has reached the main thread.
  Admob::Initialize([net, self] {
    net->RunOnMainThread([self] {
      if (self) self->OnAdmobInitialized();
    });
  });
}

void MyAdsManager::OnAdmobInitialized() {
  // Set before the requests below: each of them returns without loading while this flag is false.
  isAdmobInitialized = true;
  RequestAdmobInterstitialAd();
  InitializeAdmobRewardedAd();
  RequestAdmobBanner();
  RequestAdmobNativeAd();
  LoadAdmobAppOpenAd();
}

// Only the interstitial and the rewarded ad are loaded on completion; the Vidnet banner has to be
// loaded by a separate LoadVidnetBanner call. A failed initialisation starts no load, so the
// availability flags are left as they were. Every adsType other than LiveAds passes true for the
// second argument.
void MyAdsManager::InitializeVidnetAds() {
  Ref<MyAdsManager> self(this);
  Vidnet::InitListener l;
  l.OnInitializationComplete = [self] {
    if (!self) return;
    Log::Info("Vidnet initialization complete.");
    self->LoadVidnetInterstitial();
    self->LoadVidnetRewarded();
  };
  l.OnInitializationFailed = [](const std::string&) {};
  Vidnet::Initialize(VidnetGameId, adsType != AdsType::LiveAds, std::move(l));
}

AdRequest MyAdsManager::CreateAdRequest() const {
  AdRequest r;
  if (adsType == AdsType::TestAds) r.keywords.push_back("vidnet-admob-sample");
  return r;
}

void MyAdsManager::Silence() {
  AudioListener::setPause(true);
  AudioListener::setVolume(0);
}

// Sets the volume to full, not to the value it had before Silence. Calling it twice does no harm,
// and that happens: a rewarded ad restores the sound when it closes and again in GiveReward.
void MyAdsManager::Restore() {
  AudioListener::setPause(false);
  AudioListener::setVolume(1);
}

// ---- Banners ---------------------------------------------------------------------------------

void MyAdsManager::RequestAdmobBanner() {
  if (!isAdmobInitialized) return;
  // The old view is destroyed before the new one takes its place, so a retry does not leave two
  // banners behind.
  if (bannerView_) bannerView_->Destroy();
  bannerView_ = std::make_shared<Admob::BannerView>(AdmobBannerId, AdmobBannerPosition);
  Ref<MyAdsManager> self(this);
  // The result goes through the event list instead of setting the flag here. When the scene data
  // fills that list, Awake adds no default handler, so the scene's own entries must call
  // OnAdmobBannerAdLoaded for isAdmobBannerLoaded to become true. The same holds for the
  // interstitial and rewarded events.
  bannerView_->OnBannerAdLoaded = [self] { if (self) self->OnBannerAdLoadEvent.Invoke(); };
  bannerView_->OnBannerAdLoadFailed = [self](const AdError&) { if (self) self->OnBannerAdFailToLoadEvent.Invoke(); };
  bannerView_->LoadAd(CreateAdRequest());
}

void MyAdsManager::OnAdmobBannerAdLoaded() { isAdmobBannerLoaded = true; }

// Failures 1 and 2 each request a new banner at once; failure 3 and later ones turn to Vidnet, if
// canShowVidnetBanner allows it. A successful load does not reset the count, so the two retries
// are shared by all banner requests.
void MyAdsManager::OnAdmobBannerAdFailToLoad() {
  isAdmobBannerLoaded = false;
  bannerRetryCount += 1;
  if (bannerRetryCount <= 2) RequestAdmobBanner();
  else if (canShowVidnetBanner) ShowVidnetBanner();
}

void MyAdsManager::ShowAdmobBanner() {
  if (bannerView_) bannerView_->Show();
}
void MyAdsManager::HideAdmobBanner() {
  if (bannerView_) bannerView_->Hide();
}
void MyAdsManager::DestroyAdmobBannerAd() {
  if (bannerView_) bannerView_->Destroy();
  bannerView_.reset();
  // Cleared with the view, so that ShowBanner stops choosing AdMob and can fall back to Vidnet.
  isAdmobBannerLoaded = false;
}

void MyAdsManager::LoadVidnetBanner() {
  Vidnet::Banner::SetPosition(VidnetBannerPosition);
  Vidnet::Banner::Load(VidnetBannerId);
}
// Asks the network each time; unlike the other ad kinds, the Vidnet banner has no availability
// flag in this class.
bool MyAdsManager::IsVidnetBannerAvailable() const { return Vidnet::isInitialized() && Vidnet::Banner::isLoaded(); }
void MyAdsManager::ShowVidnetBanner() {
  if (IsVidnetBannerAvailable()) Vidnet::Banner::Show(VidnetBannerId);
}
void MyAdsManager::HideVidnetBanner() {
  if (IsVidnetBannerAvailable()) Vidnet::Banner::Hide();
}

// adPriority only decides which network is tried first; the other one is the fallback. Vidnet must
// be both loaded and allowed by canShowVidnetBanner. If neither network is ready nothing shows,
// and no load is started.
void MyAdsManager::ShowBanner() {
  if (adPriority == AdPriority::Admob) {
    if (isAdmobBannerLoaded) ShowAdmobBanner();
    else if (IsVidnetBannerAvailable() && canShowVidnetBanner) ShowVidnetBanner();
  } else {
    if (IsVidnetBannerAvailable() && canShowVidnetBanner) ShowVidnetBanner();
    else if (isAdmobBannerLoaded) ShowAdmobBanner();
  }
}

// Works out the network again from the present state instead of remembering which banner was
// shown. Its conditions must stay the same as ShowBanner's, or the two would pick different
// networks for the same state.
void MyAdsManager::HideBanner() {
  if (adPriority == AdPriority::Admob) {
    if (isAdmobBannerLoaded) HideAdmobBanner();
    else if (IsVidnetBannerAvailable() && canShowVidnetBanner) HideVidnetBanner();
  } else {
    if (IsVidnetBannerAvailable() && canShowVidnetBanner) HideVidnetBanner();
    else if (isAdmobBannerLoaded) HideAdmobBanner();
  }
}

// ---- Interstitials ---------------------------------------------------------------------------

void MyAdsManager::RequestAdmobInterstitialAd() {
  if (!isAdmobInitialized) return;
  // Cleared before the load starts, so ShowInterstitialAds does not count on the ad that is being
  // replaced.
  isAdmobInterstitialAvailable = false;
  if (interstitialAd_) interstitialAd_->Destroy();
  interstitialAd_ = std::make_shared<Admob::InterstitialAd>(AdmobInterstitialID);
  Ref<MyAdsManager> self(this);
  interstitialAd_->OnAdLoaded = [self] { if (self) self->OnInterstitialLoadedEvent.Invoke(); };
  interstitialAd_->OnAdClosed = [self] { if (self) self->OnInterstitialClosedEvent.Invoke(); };
  interstitialAd_->LoadAd(CreateAdRequest());
}

void MyAdsManager::OnInterstitialLoaded() { isAdmobInterstitialAvailable = true; }

void MyAdsManager::OnInterstitialClosed() {
  isAdmobInterstitialAvailable = false;
  // Each AdMob interstitial object serves one request, so the next ad is requested as soon as this
  // one closes and has time to load.
  RequestAdmobInterstitialAd();
  Restore();
}

void MyAdsManager::ShowAdmobInterstitial() {
  // Asks the ad itself rather than the flag. Without a loaded ad the call becomes a request and
  // returns before Silence, since no ad would then close and bring the sound back.
  if (!interstitialAd_ || !interstitialAd_->IsLoaded()) {
    RequestAdmobInterstitialAd();
    return;
  }
  Silence();
  interstitialAd_->Show();
  isAdmobInterstitialAvailable = false;
}

// One listener serves both Vidnet ad kinds, and the placement id tells which flag to change. With
// the default ids, a load of "video" sets only isVidnetInterstitialAvailable. A failed load clears
// the flag and is not retried here; the next show request starts a new load.
Vidnet::LoadListener MyAdsManager::LoadListener() {
  Ref<MyAdsManager> self(this);
  Vidnet::LoadListener l;
  l.OnAdLoaded = [self](const std::string& p) {
    if (!self) return;
    if (p == self->VidnetRewardedId) self->isVidnetRewardedAvailable = true;
    if (p == self->VidnetInterstitialId) self->isVidnetInterstitialAvailable = true;
  };
  l.OnAdFailedToLoad = [self](const std::string& p, const std::string&) {
    if (!self) return;
    if (p == self->VidnetRewardedId) self->isVidnetRewardedAvailable = false;
    if (p == self->VidnetInterstitialId) self->isVidnetInterstitialAvailable = false;
  };
  return l;
}

Vidnet::ShowListener MyAdsManager::ShowListener() {
  Ref<MyAdsManager> self(this);
  Vidnet::ShowListener l;
  l.OnShowComplete = [self](const std::string& p, Vidnet::ShowCompletionState state) {
    // The first completion clears isVidnetAdShowing, so a repeated one stops here and cannot pay
    // twice.
    if (!self || !self->isVidnetAdShowing) return;
    self->isVidnetAdShowing = false;
    // Only a rewarded ad watched to the end pays; a skipped one, or an interstitial, just restores
    // the sound. GiveReward is scheduled by its name as a string, so renaming the method means
    // changing this text too.
    if (state == Vidnet::ShowCompletionState::Completed && p == self->VidnetRewardedId) self->Invoke("GiveReward", 0.5f);
    self->Restore();
  };
  return l;
}

void MyAdsManager::LoadVidnetInterstitial() {
  // False until LoadListener reports this placement as loaded, so a show request made during the
  // load does not try to show it.
  isVidnetInterstitialAvailable = false;
  Vidnet::Load(VidnetInterstitialId, LoadListener());
}

// Before Vidnet is initialised this does nothing at all; once it is, a call without a loaded ad
// starts a load and shows nothing.
void MyAdsManager::ShowVidnetInterstitial() {
  if (!Vidnet::isInitialized()) return;
  if (!isVidnetInterstitialAvailable) {
    LoadVidnetInterstitial();
    return;
  }
  isVidnetAdShowing = !isVidnetAdShowing;
  Silence();
  Vidnet::Show(VidnetInterstitialId, ShowListener());
}

// With AdMob first and only Vidnet ready, Vidnet shows and AdMob starts loading for the next call.
// With AdMob first and neither ready, nothing shows and only AdMob loads. With Vidnet first and
// not ready, Vidnet starts a load if initialised, and ShowAdmobInterstitial then shows its ad or
// requests one.
void MyAdsManager::ShowInterstitialAds() {
  if (adPriority == AdPriority::Admob) {
    if (isAdmobInterstitialAvailable) {
      ShowAdmobInterstitial();
    } else {
      if (isVidnetInterstitialAvailable) ShowVidnetInterstitial();
      RequestAdmobInterstitialAd();
    }
  } else {
    if (isVidnetInterstitialAvailable) {
      ShowVidnetInterstitial();
    } else {
      if (Vidnet::isInitialized()) LoadVidnetInterstitial();
      ShowAdmobInterstitial();
    }
  }
}

// ---- Rewarded --------------------------------------------------------------------------------

void MyAdsManager::InitializeAdmobRewardedAd() {
  isAdmobRewardedAvailable = false;
  // This object is kept across loads: later requests call LoadAd on it again, so the three
  // callbacks are attached just once here. The interstitial, by contrast, is built anew for each
  // request.
  rewardedAd_ = std::make_shared<Admob::RewardedAd>(AdmobRVId);
  Ref<MyAdsManager> self(this);
  rewardedAd_->OnAdLoaded = [self] { if (self) self->OnRewardedLoadedEvent.Invoke(); };
  rewardedAd_->OnAdClosed = [self] { if (self) self->OnRewardedClosedEvent.Invoke(); };
  rewardedAd_->OnUserEarnedReward = [self] { if (self) self->OnUserEarnedRewardEvent.Invoke(); };
  RequestAdmobRewardedAd();
}

void MyAdsManager::RequestAdmobRewardedAd() {
  if (!isAdmobInitialized) return;
  isAdmobRewardedAvailable = false;
  if (rewardedAd_) rewardedAd_->LoadAd(CreateAdRequest());
}

void MyAdsManager::OnRewardedLoaded() { isAdmobRewardedAvailable = true; }
// The reward is paid half a second after it is earned, through the same GiveReward that the Vidnet
// path uses.
void MyAdsManager::OnRewardEarned() { Invoke("GiveReward", 0.5f); }
// Closing restores the sound whether or not a reward was earned. The next ad is requested a second
// later, and that request is what clears isAdmobRewardedAvailable.
void MyAdsManager::OnRewardClosed() {
  Restore();
  Invoke("RequestAdmobRewardedAd", 1.0f);
}

void MyAdsManager::ShowAdmobRewarded() {
  // The flag can still be true after a show, so the ad's own IsLoaded decides. When it says no,
  // the call turns into a load and the game is not muted.
  if (!rewardedAd_ || !rewardedAd_->IsLoaded()) {
    RequestAdmobRewardedAd();
    return;
  }
  Silence();
  rewardedAd_->Show();
}

void MyAdsManager::LoadVidnetRewarded() {
  isVidnetRewardedAvailable = false;
  Vidnet::Load(VidnetRewardedId, LoadListener());
}

void MyAdsManager::ShowVidnetRewarded() {
  if (!Vidnet::isInitialized()) return;
  if (!isVidnetRewardedAvailable) {
    LoadVidnetRewarded();
    return;
  }
  isVidnetAdShowing = !isVidnetAdShowing;
  Silence();
  Vidnet::Show(VidnetRewardedId, ShowListener());
}

// Follows the same order as ShowInterstitialAds: the preferred network if its ad is ready,
// otherwise the other one, while the preferred network starts a load.
void MyAdsManager::ShowRewardedVideos() {
  if (adPriority == AdPriority::Admob) {
    if (isAdmobRewardedAvailable) {
      ShowAdmobRewarded();
    } else {
      if (isVidnetRewardedAvailable) ShowVidnetRewarded();
      RequestAdmobRewardedAd();
    }
  } else {
    if (isVidnetRewardedAvailable) {
      ShowVidnetRewarded();
    } else {
      if (Vidnet::isInitialized()) LoadVidnetRewarded();
      ShowAdmobRewarded();
    }
  }
}

// There is one slot for the action, filled before the show because GiveReward reads it only after
// the ad has paid. A second call before that replaces the first action.
void MyAdsManager::ShowRewardedVideos(std::function<void()> action) {
  rewardedAction = std::move(action);
  ShowRewardedVideos();
}

// A stored action takes the reward alone; the standing listeners run only when there is none. The
// action is cleared afterwards, so it pays at most once and the next reward without an action goes
// to the listeners.
void MyAdsManager::GiveReward() {
  if (rewardedAction) {
    rewardedAction();
  } else {
    // Holding this snapshot keeps the list alive and unchanged while it is walked. A listener may
    // subscribe or unsubscribe during the walk, but the change counts only from the next reward.
    const auto listeners = std::atomic_load(&rewardListeners_);
    for (const auto& [token, fn] : listeners->list) fn();
  }
  rewardedAction = nullptr;
  Restore();
}

void MyAdsManager::SubscribeRewardedVideoAdCompleted(RewardListener fn, int* token) {
  const int id = nextToken_++;
  // Written before the listener is published, so the caller's token is already set when the first
  // reward can reach `fn`.
  if (token) *token = id;
  auto current = std::atomic_load(&rewardListeners_);
  // Copies the list, adds the entry and publishes the copy only if nobody changed the list
  // meanwhile. Say two threads both read {1}: one publishes {1, 2}, the other's exchange fails and
  // loads {1, 2} into `current`, and its next round publishes {1, 2, 3}. `fn` is copied, not
  // moved, because a round may repeat.
  for (;;) {
    auto next = std::make_shared<Listeners>(*current);
    next->list.emplace_back(id, fn);
    if (std::atomic_compare_exchange_weak(&rewardListeners_, &current, std::shared_ptr<const Listeners>(next))) return;
  }
}

// An unknown token removes nothing. A GiveReward already walking an older snapshot can still call
// the removed listener once more.
void MyAdsManager::UnsubscribeRewardedVideoAdCompleted(int token) {
  auto current = std::atomic_load(&rewardListeners_);
  for (;;) {
    auto next = std::make_shared<Listeners>(*current);
    std::erase_if(next->list, [token](const auto& e) { return e.first == token; });
    if (std::atomic_compare_exchange_weak(&rewardListeners_, &current, std::shared_ptr<const Listeners>(next))) return;
  }
}

// ---- Native ----------------------------------------------------------------------------------

void MyAdsManager::RequestAdmobNativeAd() {
  if (!isAdmobInitialized) return;
  isNativeLoaded = false;
  // Detaches the old loader's callbacks, so a late result from it cannot replace the ad that the
  // new loader delivers.
  if (nativeAdLoader_) {
    nativeAdLoader_->OnNativeAdLoaded = nullptr;
    nativeAdLoader_->OnNativeAdClosed = nullptr;
  }
  nativeAdLoader_ = std::make_shared<Admob::NativeAdLoader>(AdmobNativeId);
  Ref<MyAdsManager> self(this);
  nativeAdLoader_->OnNativeAdLoaded = [self](std::shared_ptr<Admob::NativeAd> ad) {
    if (!self) return;
    self->isNativeLoaded = true;
    self->admobNativeAd = std::move(ad);
    if (self->isDebugLog) Log::Info("Native ad loaded");
  };
  nativeAdLoader_->OnNativeAdClosed = [self] {
    if (!self) return;
    self->RequestAdmobNativeAd();
    if (self->isDebugLog) Log::Info("Native ad closed");
  };
  nativeAdLoader_->LoadAd(CreateAdRequest());
}

// ---- App open --------------------------------------------------------------------------------

namespace {
constexpr double kAppOpenLifetimeHours = 4.0;
}

// The age is in seconds and is divided by 3600 to compare hours. An ad loaded at 1000 is usable at
// 15399 (just under 4 hours) but no longer at 15400, where the age is exactly 4.0.
bool MyAdsManager::IsAdAvailable() const {
  return appOpenAd_ && (AdNetworks::Current().now() - loadTime) / 3600.0 < kAppOpenLifetimeHours;
}

void MyAdsManager::LoadAdmobAppOpenAd() {
  // A usable ad is kept rather than replaced; an expired one counts as unavailable and lets a new
  // load through.
  if (!isAdmobInitialized || IsAdAvailable()) return;
  Ref<MyAdsManager> self(this);
  Admob::AppOpenAd::Load(AdmobAppOpenId, Admob::AppOpenAd::Portrait, CreateAdRequest(),
                         [self](std::shared_ptr<Admob::AppOpenAd> ad, const AdError* error) {
                           if (!self) return;
                           if (error) {
                             Log::Info("Failed to load the ad. (reason: " + error->message + ")");
                             return;
                           }
                           self->appOpenAd_ = std::move(ad);
                           // Stored together with the ad, because IsAdAvailable judges the held
                           // ad's age by this time. A failed load returns earlier and changes
                           // neither.
                           self->loadTime = AdNetworks::Current().now();
                         });
}

void MyAdsManager::ShowAdmobAppOpenAd() {
  if (!IsAdAvailable() || isShowingAppOpenAd) return;
  Ref<MyAdsManager> self(this);
  auto hidePanel = [self] {
    if (self && self->AD_Panel) self->AD_Panel->SetActive(false);
  };
  appOpenAd_->OnAdDidDismissFullScreenContent = [self, hidePanel] {
    if (!self) return;
    Log::Info("Closed app open ad");
    // The ad must be dropped before LoadAdmobAppOpenAd below, which returns without loading while
    // IsAdAvailable still finds a usable ad.
    self->appOpenAd_.reset();
    self->isShowingAppOpenAd = false;
    hidePanel();
    self->LoadAdmobAppOpenAd();
  };
  appOpenAd_->OnAdFailedToPresentFullScreenContent = [self, hidePanel](const AdError& e) {
    if (!self) return;
    Log::Info("Failed to present the ad (reason: " + e.message + ")");
    self->appOpenAd_.reset();
    hidePanel();
    self->LoadAdmobAppOpenAd();
  };
  appOpenAd_->OnAdDidPresentFullScreenContent = [self, hidePanel] {
    if (!self) return;
    Log::Info("Displayed app open ad");
    // Set when the ad is really on screen, not when Show is called. From then until the dismissal,
    // further calls to ShowAdmobAppOpenAd return at once.
    self->isShowingAppOpenAd = true;
    hidePanel();
  };
  appOpenAd_->OnAdDidRecordImpression = [] { Log::Info("Recorded ad impression"); };
  appOpenAd_->OnPaidEvent = [](const AdValue& v) {
    Log::Info("Received paid event. (currency: " + v.currencyCode + ", value: " + std::to_string(v.value));
  };
  auto ad = appOpenAd_;  // the handlers may drop the held ad while it shows
  ad->Show();
}

}  // namespace cape
