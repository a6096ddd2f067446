#pragma once
// The menu's links: privacy policy, the maker's other games, the game's store page, and sharing.
// On a desktop, sharing copies the share text to the clipboard and says so on screen.
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace cape {

class SocialSharing : public Component {
  CAPE_COMPONENT(SocialSharing)
public:
  std::string privacyPolicyUrl = "docs/privacy.html";  // a document in the assets, read offline
  std::string moreAppsUrl = "https://play.google.com/store/apps/developer?id=Cape+City+Games";
  std::string storePagePrefix = "https://play.google.com/store/apps/details?id=";
  Ref<Text> shareNotice;  // says where the share text went; hidden again after a few seconds

  void PrivacyPolicy();
  void MoreApps();
  void RateUS();
  void ShareAapp();

  // "Check out <name>? " + line break + the store page.
  std::string ShareText() const;

private:
  Routine HideNotice();
};

}  // namespace cape
