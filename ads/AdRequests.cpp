/*
 * Passes ad calls from scene data on to the MyAdsManager, looked up afresh for each call. OnEnable
 * and OnDisable drive the banner, while Update watches for the return from the background.
 * ShowRewarded hands over a callback that counts the reward and then runs the listeners.
 */
#include "ads/AdRequests.h"

#include "ads/MyAdsManager.h"
#include "platform/core/Application.h"

namespace cape {

CAPE_REGISTER(AdRequests) {
  b.field("onRewarded", &AdRequests::onRewarded);
  b.field("bannerWhileShown", &AdRequests::bannerWhileShown);
  b.field("appOpenOnReturn", &AdRequests::appOpenOnReturn);
  b.state("rewardsGiven", &AdRequests::rewardsGiven);
  b.op("ShowRewarded", &AdRequests::ShowRewarded);
  b.op("ShowInterstitial", &AdRequests::ShowInterstitial);
  b.op("ShowAppOpen", &AdRequests::ShowAppOpen);
  b.op("ShowBanner", &AdRequests::ShowBanner);
  b.op("HideBanner", &AdRequests::HideBanner);
}

void AdRequests::OnEnable() {
  if (bannerWhileShown) ShowBanner();
}

void AdRequests::OnDisable() {
  if (bannerWhileShown) HideBanner();
}

void AdRequests::Update() {
  const bool inBackground = Application::State().inBackground;
  // True for a single frame per return: the last frame was in the background and this one is not.
  // The next line then overwrites the old state.
  if (appOpenOnReturn && wasInBackground_ && !inBackground) ShowAppOpen();
  wasInBackground_ = inBackground;
}

void AdRequests::ShowRewarded() {
  MyAdsManager* ads = MyAdsManager::Instance();
  if (!ads) return;
  Ref<AdRequests> self(this);
  ads->ShowRewardedVideos([self] {
    if (!self) return;
    // Counted before the listeners run, so during the first reward they already read 1.
    ++self->rewardsGiven;
    self->onRewarded.Invoke();
  });
}

void AdRequests::ShowInterstitial() {
  if (MyAdsManager* ads = MyAdsManager::Instance()) ads->ShowInterstitialAds();
}

void AdRequests::ShowAppOpen() {
  if (MyAdsManager* ads = MyAdsManager::Instance()) ads->ShowAdmobAppOpenAd();
}

void AdRequests::ShowBanner() {
  if (MyAdsManager* ads = MyAdsManager::Instance()) ads->ShowBanner();
}

void AdRequests::HideBanner() {
  if (MyAdsManager* ads = MyAdsManager::Instance()) ads->HideBanner();
}

}  // namespace cape
