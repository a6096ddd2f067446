/*
 * Opens the menu's links through Application and shares the game's store page as text. ShareAapp
 * builds the text, tries the clipboard and logs the outcome; when shareNotice is set it also shows
 * the result there, and HideNotice switches it off three seconds later.
 */
#include "shell/SocialSharing.h"

namespace cape {

CAPE_REGISTER(SocialSharing) {
  b.field("privacyPolicyUrl", &SocialSharing::privacyPolicyUrl);
  b.field("moreAppsUrl", &SocialSharing::moreAppsUrl);
  b.field("storePagePrefix", &SocialSharing::storePagePrefix);
  b.field("shareNotice", &SocialSharing::shareNotice);
  b.op("PrivacyPolicy", &SocialSharing::PrivacyPolicy);
  b.op("MoreApps", &SocialSharing::MoreApps);
  b.op("RateUS", &SocialSharing::RateUS);
  b.op("ShareAapp", &SocialSharing::ShareAapp);
}

namespace {
constexpr float kNoticeSeconds = 3;
}

void SocialSharing::PrivacyPolicy() { Application::OpenDocument(privacyPolicyUrl); }
void SocialSharing::MoreApps() { Application::OpenURL(moreAppsUrl); }
// The identifier is appended with no separator, so storePagePrefix has to end exactly where the id
// begins.
void SocialSharing::RateUS() { Application::OpenURL(storePagePrefix + Application::identifier()); }

std::string SocialSharing::ShareText() const {
  return "Check out " + Application::productName() + "? \n" + storePagePrefix + Application::identifier();
}

void SocialSharing::ShareAapp() {
  // A desktop has no share sheet: the text goes to the clipboard.
  const bool copied = Application::SetClipboard(ShareText());
  // If the copy fails, the notice carries the whole share text, so the player can still read it.
  const std::string notice = copied ? "Link copied to the clipboard" : "Share text: " + ShareText();
  Log::Info(copied ? "share: copied to the clipboard" : "share: no clipboard");
  if (shareNotice) {
    shareNotice->text = notice;
    shareNotice->gameObject().SetActive(true);
    StartCoroutine(HideNotice());
  }
}

Routine SocialSharing::HideNotice() {
  co_await WaitForSeconds(kNoticeSeconds);
  // Tested again because time has passed since ShareAapp checked it.
  if (shareNotice) shareNotice->gameObject().SetActive(false);
}

}  // namespace cape
