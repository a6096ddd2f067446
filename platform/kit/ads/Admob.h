#pragma once
// The local stand-in for the first ad network: banner, interstitial, rewarded, native and
// app-open ads filled with the game's own house ads. Loads finish after the settings' delay
// and fail when the settings say so. Initialize's completion arrives on another thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kit/ads/AdNetworkSettings.h"

namespace cape {

struct AdRequest {
  std::vector<std::string> keywords;
};

struct AdError {
  std::string message;
};

// A paid event: the currency and the value in micros.
struct AdValue {
  std::string currencyCode;
  long long value = 0;
};

class Admob {
public:
  // Starts the network; `onComplete` is called from a worker thread when it is ready.
  static void Initialize(std::function<void()> onComplete);
  // Whether the app pauses while an ad is in the background (kept; nothing here pauses).
  static void SetAppPauseOnBackground(bool pause);
  static bool isInitialized();
  static AdNetworkSettings& settings();

  enum BannerPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

  class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    BannerView(std::string adUnitId, int position) : adUnitId(std::move(adUnitId)), position(position) {}
    ~BannerView();
    const std::string adUnitId;
    const int position;
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }

  private:
    bool loaded_ = false, visible_ = false;
    Ref<GameObject> strip_;
  };

  class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
  public:
    explicit InterstitialAd(std::string adUnitId) : adUnitId(std::move(adUnitId)) {}
    const std::string adUnitId;
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdClosed;
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    void Show();
    void Destroy() { loaded_ = false; destroyed_ = true; }

  private:
    bool loaded_ = false, destroyed_ = false;
  };

  class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
  public:
    explicit RewardedAd(std::string adUnitId) : adUnitId(std::move(adUnitId)) {}
    const std::string adUnitId;
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnUserEarnedReward;
    std::function<void()> OnAdClosed;
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    void Show();

  private:
    bool loaded_ = false;
  };

  // A loaded native ad: texts, textures (by name) and the scene objects that show them.
  class NativeAd {
  public:
    std::string headline, body, callToAction, advertiser;
    std::string icon, adChoicesLogo;
    std::vector<std::string> images;
    // Registers the object that shows `part` ("icon", "adChoices", "headline", "body",
    // "advertiser", "callToAction"), so views and clicks can be counted.
    void Register(const std::string& part, GameObject* shownBy) { registered.push_back({part, shownBy}); }
    std::vector<std::pair<std::string, Ref<GameObject>>> registered;
  };

  class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
  public:
    explicit NativeAdLoader(std::string adUnitId) : adUnitId(std::move(adUnitId)) {}
    const std::string adUnitId;
    std::function<void(std::shared_ptr<NativeAd>)> OnNativeAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnNativeAdClosed;
    void LoadAd(const AdRequest& request);
  };

  class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
  public:
    enum Orientation { Portrait = 1, Landscape = 2 };
    // Loads an app-open ad; `done` receives the ad, or none and the error.
    static void Load(const std::string& adUnitId, int orientation, const AdRequest& request,
                     std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done);
    std::string adUnitId;
    std::function<void()> OnAdDidDismissFullScreenContent;
    std::function<void(const AdError&)> OnAdFailedToPresentFullScreenContent;
    std::function<void()> OnAdDidPresentFullScreenContent;
    std::function<void()> OnAdDidRecordImpression;
    std::function<void(const AdValue&)> OnPaidEvent;
    void Show();

  private:
    bool shown_ = false;
  };
};

}  // namespace cape
