#pragma once
// The ad networks' settings as scene data: applied when the object wakes, and changeable by
// operations (the runner's scripted calls use them to make ads late or fail).
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class AdNetworkConfig : public Component {
  CAPE_COMPONENT(AdNetworkConfig)
public:
  bool admobFill = true;
  bool vidnetFill = true;
  float loadSeconds = 0.5f;         // both networks
  FloatIn<0, 3600> closableAfterSeconds{3};   // full-screen ads, seconds
  float rewardAfterSeconds = 5;     // rewarded ads
  float autoCloseSeconds = -1;      // > 0: full-screen ads close by themselves
  std::vector<std::string> housePictures;  // picture files the house ads show in turn

  void Awake() override { Apply(); }
  void Apply();
  // "Admob" or "Vidnet": whether its loads are filled.
  void SetFill(std::string network, bool fill);
  // Presses a full-screen ad's close button.
  void CloseFullScreenAd();
};

}  // namespace cape
