#pragma once
// The one object that talks to the two ad networks. It lives on an object of the first scene
// and survives every scene change; it keeps the load state of every ad kind, picks the network
// that serves a request by priority, silences the game while a full-screen ad shows, and pays
// rewards after a rewarded ad.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"
#include "platform/kit/ads/Admob.h"
#include "platform/kit/ads/Vidnet.h"

namespace cape {

enum class AdsType { TestAds = 0, LiveAds = 1 };
enum class AdPriority { Admob = 0, Vidnet = 1 };
CAPE_ENUM_RANGE(AdsType, AdsType::TestAds, AdsType::LiveAds);
CAPE_ENUM_RANGE(AdPriority, AdPriority::Admob, AdPriority::Vidnet);

class MyAdsManager : public Component {
  CAPE_COMPONENT(MyAdsManager)
public:
  // The live manager, or the first one in the loaded scenes (then kept across scene changes).
  static MyAdsManager* Instance();
  static Ref<MyAdsManager> instance;

  Ref<GameObject> AD_Panel;  // hidden whenever an app-open ad presents, closes or fails
  AdsType adsType = AdsType::TestAds;
  AdPriority adPriority = AdPriority::Admob;
  int AdmobBannerPosition = Admob::Top;
  std::string AdmobAppId, AdmobBannerId, AdmobInterstitialID, AdmobRVId, AdmobNativeId, AdmobAppOpenId;
  int VidnetBannerPosition = 1;  // top centre
  std::string VidnetGameId = "59274";
  std::string VidnetBannerId = "banner";
  std::string VidnetInterstitialId = "video";
  std::string VidnetRewardedId = "rewardedVideo";
  bool canShowVidnetBanner = false;
  bool isDebugLog = false;

  std::shared_ptr<Admob::NativeAd> admobNativeAd;  // the last loaded native ad

  CallbackList OnBannerAdLoadEvent, OnBannerAdFailToLoadEvent, OnInterstitialLoadedEvent,
      OnInterstitialClosedEvent, OnRewardedLoadedEvent, OnUserEarnedRewardEvent, OnRewardedClosedEvent;

  bool isAdmobBannerLoaded = false, isAdmobRewardedAvailable = false, isAdmobInterstitialAvailable = false;
  bool isVidnetRewardedAvailable = false, isVidnetInterstitialAvailable = false;
  bool isVidnetAdShowing = false;
  bool isShowingAppOpenAd = false;
  bool isAdmobInitialized = false;
  bool isNativeLoaded = false;
  double loadTime = 0;  // real seconds at which the held app-open ad finished loading
  int bannerRetryCount = 0;
  std::function<void()> rewardedAction;

  // The standing reward listeners; subscribing swaps the list in with compare-and-swap.
  using RewardListener = std::function<void()>;
  void SubscribeRewardedVideoAdCompleted(RewardListener fn, int* token = nullptr);
  void UnsubscribeRewardedVideoAdCompleted(int token);

  void Awake() override;
  void Start() override;

  // Banners
  void RequestAdmobBanner();
  void OnAdmobBannerAdLoaded();
  void OnAdmobBannerAdFailToLoad();
  bool IsAdmobBannerAvailable() const { return isAdmobBannerLoaded; }
  void ShowAdmobBanner();
  void HideAdmobBanner();
  void DestroyAdmobBannerAd();
  void LoadVidnetBanner();
  void ShowVidnetBanner();
  void HideVidnetBanner();
  bool IsVidnetBannerAvailable() const;
  void ShowBanner();
  void HideBanner();
  // Interstitials
  void OnInterstitialLoaded();
  void OnInterstitialClosed();
  bool IsAdmobInterstitialAvailable() const { return isAdmobInterstitialAvailable; }
  void LoadVidnetInterstitial();
  bool IsVidnetInterstitialAvailable() const { return isVidnetInterstitialAvailable; }
  void ShowAdmobInterstitial();
  void ShowVidnetInterstitial();
  bool IsInterstitialAvailable() const { return isAdmobInterstitialAvailable || isVidnetInterstitialAvailable; }
  void ShowInterstitialAds();
  // Rewarded
  void InitializeAdmobRewardedAd();
  void RequestAdmobRewardedAd();
  void OnRewardedLoaded();
  void OnRewardEarned();
  void OnRewardClosed();
  bool IsAdmobRewardedAvailable() const { return isAdmobRewardedAvailable; }
  void LoadVidnetRewarded();
  bool IsVidnetRewardedAvailable() const { return isVidnetRewardedAvailable; }
  void ShowAdmobRewarded();
  void ShowVidnetRewarded();
  bool IsRewardedAvailable() const { return isAdmobRewardedAvailable || isVidnetRewardedAvailable; }
  void ShowRewardedVideos();
  void ShowRewardedVideos(std::function<void()> action);
  void GiveReward();
  // Native
  bool IsNativeAvailable() const { return isNativeLoaded; }
  // App open
  bool IsAdAvailable() const;
  void LoadAdmobAppOpenAd();
  void ShowAdmobAppOpenAd();
  void InitializeVidnetAds();

  // Network handles (read by tests and the dump).
  const std::shared_ptr<Admob::BannerView>& bannerView() const { return bannerView_; }
  const std::shared_ptr<Admob::InterstitialAd>& interstitialAd() const { return interstitialAd_; }
  const std::shared_ptr<Admob::RewardedAd>& rewardedAd() const { return rewardedAd_; }

private:
  void ApplyTestIds();
  AdRequest CreateAdRequest() const;
  void RequestAdmobInterstitialAd();
  void RequestAdmobNativeAd();
  void OnAdmobInitialized();
  void Silence();
  void Restore();
  Vidnet::LoadListener LoadListener();
  Vidnet::ShowListener ShowListener();

  std::shared_ptr<Admob::BannerView> bannerView_;
  std::shared_ptr<Admob::InterstitialAd> interstitialAd_;
  std::shared_ptr<Admob::RewardedAd> rewardedAd_;
  std::shared_ptr<Admob::NativeAdLoader> nativeAdLoader_;
  std::shared_ptr<Admob::AppOpenAd> appOpenAd_;
  // The reward listeners, replaced as a whole on every change.
  struct Listeners {
    std::vector<std::pair<int, RewardListener>> list;
  };
  // Read and replaced only through std::atomic_load / std::atomic_compare_exchange_weak (the
  // browser build's library has no std::atomic<std::shared_ptr>).
  std::shared_ptr<const Listeners> rewardListeners_ = std::make_shared<const Listeners>();
  std::atomic<int> nextToken_{1};
};

}  // namespace cape
