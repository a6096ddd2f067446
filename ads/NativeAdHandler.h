#pragma once
// Fills a panel with the native ad the ad manager holds and registers the panel's parts with
// the ad, so that the network can count views and clicks.
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace cape {

class NativeAdHandler : public Component {
  CAPE_COMPONENT(NativeAdHandler)
public:
  Ref<GameObject> adNativePanel;
  Ref<RawImage> adIcon, adChoices, adBodyImage;
  Ref<Text> adHeadline, adBodyText, adCallToAction, adAdvertiser;
  std::string headline, cta, advertiser, bodyText;  // copies of the ad's texts
  std::string iconTexture, iconAdChoices, bodyImage; // copies of the ad's pictures (texture names)
  bool onButton = false;  // the panel is opened by a button rather than shown on its own

  void OnEnable() override;
  void ShowNativeAd();
  void HideNativeAd();
};

}  // namespace cape
