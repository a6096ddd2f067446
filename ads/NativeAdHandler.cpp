/*
 * Copies the native ad held by MyAdsManager into this component's fields, then into the panel's
 * widgets, and registers those widgets with the ad. OnEnable starts this unless onButton is set,
 * in which case ShowNativeAd must be called from elsewhere. Nothing here waits for a load: if no
 * ad is ready, the panel is hidden until the next call.
 */
#include "ads/NativeAdHandler.h"

#include "ads/MyAdsManager.h"

namespace cape {

CAPE_REGISTER(NativeAdHandler) {
  b.field("adNativePanel", &NativeAdHandler::adNativePanel);
  b.field("adIcon", &NativeAdHandler::adIcon);
  b.field("adChoices", &NativeAdHandler::adChoices);
  b.field("adBodyImage", &NativeAdHandler::adBodyImage);
  b.field("adHeadline", &NativeAdHandler::adHeadline);
  b.field("adBodyText", &NativeAdHandler::adBodyText);
  b.field("adCallToAction", &NativeAdHandler::adCallToAction);
  b.field("adAdvertiser", &NativeAdHandler::adAdvertiser);
  b.field("headline", &NativeAdHandler::headline);
  b.field("cta", &NativeAdHandler::cta);
  b.field("advertiser", &NativeAdHandler::advertiser);
  b.field("bodyText", &NativeAdHandler::bodyText);
  b.field("iconTexture", &NativeAdHandler::iconTexture);
  b.field("iconAdChoices", &NativeAdHandler::iconAdChoices);
  b.field("bodyImage", &NativeAdHandler::bodyImage);
  b.field("onButton", &NativeAdHandler::onButton);
  b.op("ShowNativeAd", &NativeAdHandler::ShowNativeAd);
  b.op("HideNativeAd", &NativeAdHandler::HideNativeAd);
}

void NativeAdHandler::OnEnable() {
  if (!onButton) ShowNativeAd();
  else HideNativeAd();
}

void NativeAdHandler::ShowNativeAd() {
  MyAdsManager* ads = MyAdsManager::Instance();
  // Both ad checks are needed: during a reload the manager still holds the previous ad, but
  // isNativeLoaded is already false.
  if (!ads || !adNativePanel || !ads->isNativeLoaded || !ads->admobNativeAd) {
    HideNativeAd();
    return;
  }
  Admob::NativeAd& ad = *ads->admobNativeAd;
  // An ad without images leaves bodyImage at its earlier value.
  if (!ad.images.empty()) bodyImage = ad.images.front();
  iconTexture = ad.icon;
  iconAdChoices = ad.adChoicesLogo;
  headline = ad.headline;
  bodyText = ad.body;
  cta = ad.callToAction;
  advertiser = ad.advertiser;

  if (adIcon) adIcon->texture = iconTexture;
  if (adChoices) adChoices->texture = iconAdChoices;
  if (adBodyImage) adBodyImage->texture = bodyImage;
  if (adHeadline) adHeadline->text = headline;
  if (adBodyText) adBodyText->text = bodyText;
  if (adCallToAction) adCallToAction->text = cta;
  if (adAdvertiser) adAdvertiser->text = advertiser;

  // Widgets are optional: one that the scene leaves unset is neither filled nor registered.
  auto reg = [&ad](const char* part, auto& element) {
    if (element) ad.Register(part, &element->gameObject());
  };
  reg("icon", adIcon);
  reg("adChoices", adChoices);
  reg("headline", adHeadline);
  reg("body", adBodyText);
  reg("advertiser", adAdvertiser);
  reg("callToAction", adCallToAction);
  // Shown last, so the panel appears with its contents filled in and its parts registered.
  adNativePanel->SetActive(true);
}

void NativeAdHandler::HideNativeAd() {
  if (adNativePanel) adNativePanel->SetActive(false);
}

}  // namespace cape
