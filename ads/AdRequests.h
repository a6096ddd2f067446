#pragma once
// The scene data's way to the ad manager, which lives in the first scene and so cannot be named
// by a later scene's buttons: buttons and callback lists call these operations, and the banner
// can follow this object's active state. An app-open ad can greet the player each time the game
// comes back from the background. Without an ad manager every operation does nothing.
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"

namespace cape {

class AdRequests : public Component {
  CAPE_COMPONENT(AdRequests)
public:
  CallbackList onRewarded;        // the reward of ShowRewarded, run once per completed ad
  bool bannerWhileShown = false;  // show the banner while this object is active, hide it after
  bool appOpenOnReturn = false;   // show an app-open ad when the game returns from the background
  int rewardsGiven = 0;           // rewards paid through this object since its scene loaded

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // A rewarded video whose reward runs `onRewarded`. When no ad is loaded nothing shows and
  // nothing is paid (the request turns into a load). A reward that arrives after this object
  // is gone pays nothing.
  void ShowRewarded();
  void ShowInterstitial();
  void ShowAppOpen();
  void ShowBanner();
  void HideBanner();

private:
  bool wasInBackground_ = false;
};

}  // namespace cape
