/*
 * Offers three operations for the mode screen: two load another scene by name, and the third opens
 * a page within the current one.
 */
#include "shell/Diffcultmode.h"

#include "ads/MyAdsManager.h"

namespace cape {

CAPE_REGISTER(Diffcultmode) {
  b.field("EnvSelection", &Diffcultmode::EnvSelection);
  b.op("modeSelection", &Diffcultmode::modeSelection);
  b.op("BackButton", &Diffcultmode::BackButton);
  b.op("Envmode", &Diffcultmode::Envmode);
}

void Diffcultmode::modeSelection() { Engine::Current().scenes().LoadScene("difficultloading"); }
void Diffcultmode::BackButton() { Engine::Current().scenes().LoadScene("MainMenu"); }

void Diffcultmode::Envmode() {
  // The page opens first and doesn't depend on the ads manager; when there is no manager the
  // interstitial is skipped.
  if (EnvSelection) EnvSelection->SetActive(true);
  if (MyAdsManager* ads = MyAdsManager::Instance()) ads->ShowInterstitialAds();
}

}  // namespace cape
