#pragma once
// The on-screen form of a house ad: a canvas above the game's own, kept across scene changes.
// A full-screen ad is a dark page with the creative, a headline, a countdown and a close button
// that appears when the ad may be closed; a banner is a strip at the top or bottom edge.
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

class Text;

class AdOverlay : public Component {
  CAPE_COMPONENT(AdOverlay)
public:
  std::string headline;
  std::string picture;   // texture name of the creative
  bool closable = false;
  float secondsLeft = 0; // shown on the countdown while not closable

  // A full-screen page; `onClose` runs when its close button is pressed.
  static AdOverlay* CreateFullScreen(const std::string& headline, const std::string& picture,
                                     std::function<void()> onClose);
  // A strip of 320 x 50 units at the top (top = true) or bottom centre.
  static AdOverlay* CreateBanner(const std::string& headline, bool top);

  void SetClosable(bool value);
  void SetSecondsLeft(float seconds);

private:
  Ref<GameObject> closeButton;
  Ref<Text> countdown;
};

}  // namespace cape
