/*
 * Serves the first network's ad formats from a short rotating list of house ads. A load request
 * becomes a timer in AdNetworks, which later marks the ad as loaded or reports the configured
 * failure. Show then uses up the loaded state and hands a FullScreenAd to the service, whose
 * callbacks lead back to the ad's own events; banners make their strip directly instead. The
 * timers and callbacks hold ads weakly, so the caller must keep its shared_ptr for as long as it
 * wants events.
 */
#include "platform/kit/ads/Admob.h"

#include "platform/kit/ads/AdNetworks.h"
#include "platform/kit/ads/AdOverlay.h"

namespace cape {

namespace {

// The house ads the network serves, in turn: the game's own characters and missions.
struct HouseAd {
  const char* headline;
  const char* body;
  const char* picture;
};
constexpr HouseAd kHouseAds[] = {
    {"Cape City: three heroes, one city", "Swing, glide and crawl over every rooftop.", "house/characters"},
    {"New missions in Cape City", "Clear the streets and earn coins.", "house/missions"},
    {"Unlock a new hero", "Coins buy the city's fastest hero.", "house/character1"},
};

const HouseAd& NextHouseAd() {
  // One counter serves every format, so an interstitial followed by a banner shows entries 0 and
  // 1, and the fourth request starts again at 0.
  static unsigned next = 0;
  return kHouseAds[next++ % (sizeof kHouseAds / sizeof kHouseAds[0])];
}

AdNetworks& Net() { return AdNetworks::Current(); }

// Runs `loaded` or `failed` (with the settings' message) after the load delay, unless the ad
// object is gone by then.
template <class T>
void LoadLater(const std::shared_ptr<T>& ad, const std::string& kind, std::function<void(T&)> loaded,
               std::function<void(T&, const AdError&)> failed) {
  AdNetworks& net = Net();
  // Counted when requested, so loads that later fail are included.
  net.loadRequests["Admob/" + kind] += 1;
  const AdNetworkSettings& s = net.admob;
  // The outcome is fixed at the time of the request; changing the settings during the delay
  // affects only later loads.
  const bool fill = s.fill;
  const AdError error{s.failMessage};
  std::weak_ptr<T> weak = ad;
  net.After(s.loadSeconds, [weak, fill, error, loaded, failed] {
    // The lock also keeps the ad alive while its callback runs, even if that callback drops the
    // caller's last reference.
    auto strong = weak.lock();
    if (!strong) return;
    if (fill) loaded(*strong);
    else failed(*strong, error);
  });
}

}  // namespace

void Admob::Initialize(std::function<void()> onComplete) {
  AdNetworks& net = Net();
  net.After(net.admob.initSeconds, [onComplete = std::move(onComplete)] {
    // Set before the completion, so isInitialized() is already true inside it.
    Net().admobInitialized = true;
    // The completion arrives the way the real network delivers it: on a thread of its own.
    if (onComplete) AdNetworks::RunOnWorkerThread(onComplete);
  });
}

void Admob::SetAppPauseOnBackground(bool) {}
bool Admob::isInitialized() { return Net().admobInitialized; }
AdNetworkSettings& Admob::settings() { return Net().admob; }

// ---- Banner ----------------------------------------------------------------------------------

Admob::BannerView::~BannerView() {
  // A caller's shared_ptr may outlive the engine, so the strip is destroyed only while an engine
  // still exists.
  if (strip_ && Engine::CurrentOrNull()) Engine::Current().Destroy(strip_.get());
}

// The view must be owned by a shared_ptr, or shared_from_this throws; the same holds for the other
// ad classes here. A failed reload clears loaded_ but leaves a strip already on screen.
void Admob::BannerView::LoadAd(const AdRequest&) {
  LoadLater<BannerView>(
      shared_from_this(), "banner",
      [](BannerView& b) {
        b.loaded_ = true;
        if (b.OnBannerAdLoaded) b.OnBannerAdLoaded();
      },
      [](BannerView& b, const AdError& e) {
        b.loaded_ = false;
        if (b.OnBannerAdLoadFailed) b.OnBannerAdLoadFailed(e);
      });
}

void Admob::BannerView::Show() {
  if (!loaded_ || visible_) return;
  visible_ = true;
  // The overlay has only a top and a bottom form, so corners fall back to the centred strip:
  // TopLeft goes to the top, BottomLeft to the bottom.
  const bool top = position == Top || position == TopLeft || position == TopRight;
  strip_ = &AdOverlay::CreateBanner(NextHouseAd().headline, top)->gameObject();
}

// Leaves loaded_ set, so Show can bring up a new strip without another load; Destroy clears it as
// well.
void Admob::BannerView::Hide() {
  visible_ = false;
  if (strip_) Engine::Current().Destroy(strip_.get());
  strip_ = nullptr;
}

void Admob::BannerView::Destroy() {
  Hide();
  loaded_ = false;
}

// ---- Interstitial ----------------------------------------------------------------------------

void Admob::InterstitialAd::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  LoadLater<InterstitialAd>(
      shared_from_this(), "interstitial",
      [](InterstitialAd& a) {
        // Destroy may come during the load delay while the caller still holds the ad, a case the
        // weak pointer does not catch.
        if (a.destroyed_) return;
        a.loaded_ = true;
        if (a.OnAdLoaded) a.OnAdLoaded();
      },
      [](InterstitialAd& a, const AdError& e) {
        if (a.destroyed_) return;
        // loaded_ stays untouched, so an ad from an earlier successful load can still be shown.
        if (a.OnAdFailedToLoad) a.OnAdFailedToLoad(e);
      });
}

void Admob::InterstitialAd::Show() {
  if (!loaded_) return;
  loaded_ = false;
  const HouseAd& h = NextHouseAd();
  std::weak_ptr<InterstitialAd> weak = shared_from_this();
  FullScreenAd ad{"Admob", h.headline, h.picture, false, &Net().admob, {}, [weak](bool) {
                    // The handler is looked up when the ad closes, so one assigned after Show is
                    // still called.
                    if (auto a = weak.lock(); a && a->OnAdClosed) a->OnAdClosed();
                  }};
  Net().ShowFullScreen(std::move(ad));
}

// ---- Rewarded --------------------------------------------------------------------------------

void Admob::RewardedAd::LoadAd(const AdRequest&) {
  // A new request discards the ad loaded earlier, so IsLoaded stays false until this load
  // succeeds.
  loaded_ = false;
  LoadLater<RewardedAd>(
      shared_from_this(), "rewarded",
      [](RewardedAd& a) {
        a.loaded_ = true;
        if (a.OnAdLoaded) a.OnAdLoaded();
      },
      [](RewardedAd& a, const AdError& e) {
        if (a.OnAdFailedToLoad) a.OnAdFailedToLoad(e);
      });
}

void Admob::RewardedAd::Show() {
  if (!loaded_) return;
  loaded_ = false;
  const HouseAd& h = NextHouseAd();
  std::weak_ptr<RewardedAd> weak = shared_from_this();
  FullScreenAd ad{"Admob", h.headline, h.picture, true, &Net().admob,
                  [weak] {
                    // Called while the ad is still on screen, and so before OnAdClosed. If the
                    // reward needs 10 seconds and the player closes after 6, only OnAdClosed
                    // follows.
                    if (auto a = weak.lock(); a && a->OnUserEarnedReward) a->OnUserEarnedReward();
                  },
                  [weak](bool) {
                    if (auto a = weak.lock(); a && a->OnAdClosed) a->OnAdClosed();
                  }};
  Net().ShowFullScreen(std::move(ad));
}

// ---- Native ----------------------------------------------------------------------------------

void Admob::NativeAdLoader::LoadAd(const AdRequest&) {
  LoadLater<NativeAdLoader>(
      shared_from_this(), "native",
      [](NativeAdLoader& l) {
        const HouseAd& h = NextHouseAd();
        // Each load makes a new ad and the loader keeps no reference, so the receiver must hold on
        // to it.
        auto ad = std::make_shared<NativeAd>();
        ad->headline = h.headline;
        ad->body = h.body;
        ad->callToAction = "Play now";
        ad->advertiser = "Cape City";
        ad->icon = "house/icon";
        ad->adChoicesLogo = "house/adchoices";
        ad->images = {Net().NextHousePicture(h.picture)};
        if (l.OnNativeAdLoaded) l.OnNativeAdLoaded(ad);
      },
      [](NativeAdLoader& l, const AdError& e) {
        if (l.OnAdFailedToLoad) l.OnAdFailedToLoad(e);
      });
}

// ---- App open --------------------------------------------------------------------------------

void Admob::AppOpenAd::Load(const std::string& adUnitId, int, const AdRequest&,
                            std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> done) {
  AdNetworks& net = Net();
  net.loadRequests["Admob/appopen"] += 1;
  const bool fill = net.admob.fill;
  const AdError error{net.admob.failMessage};
  net.After(net.admob.loadSeconds, [adUnitId, fill, error, done = std::move(done)] {
    if (!done) return;
    // The error lives inside this closure, so the pointer is valid only during the call; copy the
    // message to keep it.
    if (!fill) return done(nullptr, &error);
    // The ad exists only from here on, so there is no object for LoadLater to watch and this load
    // always reports to done.
    auto ad = std::make_shared<AppOpenAd>();
    ad->adUnitId = adUnitId;
    done(ad, nullptr);
  });
}

void Admob::AppOpenAd::Show() {
  AdNetworks& net = Net();
  const HouseAd& h = NextHouseAd();
  std::weak_ptr<AppOpenAd> weak = shared_from_this();
  FullScreenAd ad{"Admob", h.headline, h.picture, false, &net.admob, {}, [weak](bool) {
                    if (auto a = weak.lock(); a && a->OnAdDidDismissFullScreenContent) a->OnAdDidDismissFullScreenContent();
                  }};
  // Testing shown_ first stops a second Show before it reaches the service.
  if (shown_ || !net.ShowFullScreen(std::move(ad))) {
    if (OnAdFailedToPresentFullScreenContent)
      OnAdFailedToPresentFullScreenContent(AdError{shown_ ? "The ad was already shown" : "Another ad is showing"});
    return;
  }
  // Set only after the service has accepted the ad, so a refusal because of another ad can be
  // followed by a new attempt.
  shown_ = true;
  if (OnAdDidPresentFullScreenContent) OnAdDidPresentFullScreenContent();
  if (OnAdDidRecordImpression) OnAdDidRecordImpression();
  if (OnPaidEvent) OnPaidEvent(AdValue{"USD", 0});
}

}  // namespace cape
