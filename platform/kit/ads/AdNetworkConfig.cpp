/*
 * Holds one set of ad settings and copies it onto the current AdNetworks. Both networks share the
 * timings, while each has its own fill. Changing a field alone does not reach the networks until
 * Apply runs, as it does on waking and from SetFill.
 */
#include "platform/kit/ads/AdNetworkConfig.h"

#include "platform/kit/ads/AdNetworks.h"

namespace cape {

CAPE_REGISTER(AdNetworkConfig) {
  b.field("admobFill", &AdNetworkConfig::admobFill);
  b.field("vidnetFill", &AdNetworkConfig::vidnetFill);
  b.field("loadSeconds", &AdNetworkConfig::loadSeconds);
  b.field("closableAfterSeconds", &AdNetworkConfig::closableAfterSeconds);
  b.field("rewardAfterSeconds", &AdNetworkConfig::rewardAfterSeconds);
  b.field("autoCloseSeconds", &AdNetworkConfig::autoCloseSeconds);
  b.field("housePictures", &AdNetworkConfig::housePictures);
  b.op("Apply", &AdNetworkConfig::Apply);
  b.op("SetFill", &AdNetworkConfig::SetFill);
  b.op("CloseFullScreenAd", &AdNetworkConfig::CloseFullScreenAd);
}

void AdNetworkConfig::Apply() {
  AdNetworks& net = AdNetworks::Current();
  // The start-up delay and failure message are not copied, so each network keeps its own.
  for (AdNetworkSettings* s : {&net.admob, &net.vidnet}) {
    s->loadSeconds = loadSeconds;
    s->closableAfterSeconds = closableAfterSeconds;
    s->rewardAfterSeconds = rewardAfterSeconds;
    s->autoCloseSeconds = autoCloseSeconds;
  }
  net.housePictures = housePictures;
  net.admob.fill = admobFill;
  net.vidnet.fill = vidnetFill;
}

void AdNetworkConfig::SetFill(std::string network, bool fill) {
  if (network == "Admob") admobFill = fill;
  else if (network == "Vidnet") vidnetFill = fill;
  else Log::Warning("AdNetworkConfig: no ad network \"" + network + "\" (Admob or Vidnet)");
  // Copies every setting, so earlier field edits take effect here too, even after an unknown name.
  Apply();
}

void AdNetworkConfig::CloseFullScreenAd() { AdNetworks::Current().CloseFullScreen(); }

}  // namespace cape
