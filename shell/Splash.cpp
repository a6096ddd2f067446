/*
 * Holds the timed start-up run back until consent is given. Start shows the panel and leaves it up
 * unless the saved key is exactly 1, so the run begins either from Start at once or later from
 * Accept.
 */
#include "shell/Splash.h"

#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(Splash) {
  // Adds the fields inherited from ProgressScreen, which does not register itself as a component.
  RegisterShared(b);
  b.field("PrivacyP", &Splash::PrivacyP);
  b.field("privacyPolicyUrl", &Splash::privacyPolicyUrl);
  b.field("termsUrl", &Splash::termsUrl);
  b.op("Accept", &Splash::Accept);
  b.op("PrivacyPolicy", &Splash::PrivacyPolicy);
  b.op("Termsandcondiction", &Splash::Termsandcondiction);
}

namespace {
constexpr const char* kConsentKey = "PTC";
}

void Splash::Start() {
  if (PrivacyP) PrivacyP->SetActive(true);
  PlayerPrefsManager* prefs = PlayerPrefsManager::Instance();
  if (!prefs || prefs->GetPrefs(kConsentKey) != 1) return;  // the panel waits for the player
  if (PrivacyP) PrivacyP->SetActive(false);
  BeginTimedRun();
}

void Splash::Accept() {
  // Without a manager the run still begins, but no consent is stored.
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance()) prefs->SetPrefs(kConsentKey, 1);
  if (PrivacyP) PrivacyP->SetActive(false);
  BeginTimedRun();
}

void Splash::PrivacyPolicy() { Application::OpenDocument(privacyPolicyUrl); }
void Splash::Termsandcondiction() { Application::OpenDocument(termsUrl); }

}  // namespace cape
