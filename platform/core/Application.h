#pragma once
// Requests of the game to the application around it: quitting, the display mode, opening an
// address. The frame loop (window or headless runner) answers them.
#include <functional>
#include <string>

namespace cape {

struct ApplicationState {
  bool quitRequested = false;
  int requestedWidth = 0, requestedHeight = 0;
  bool requestedFullScreen = false;
  // Opens an address with the desktop's default handler; the runner sets it (headless: logs).
  std::function<void(const std::string&)> openUrl;
  // How the internet is reached: 0 not at all, 1 by mobile data, 2 by a local network.
  int internetReachability = 2;
  std::string identifier = "com.capecity.game";  // the application's package identifier
  std::string productName = "Cape City";         // its display name
  // Puts text on the desktop's clipboard; true when it did. Unset: the text is only logged.
  std::function<bool(const std::string&)> setClipboard;
};

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

namespace Application {
ApplicationState& State();
inline void Quit() { State().quitRequested = true; }
inline void SetResolution(int w, int h, bool fullScreen) {
  State().requestedWidth = w;
  State().requestedHeight = h;
  State().requestedFullScreen = fullScreen;
}
void OpenURL(const std::string& url);
inline NetworkReachability internetReachability() { return static_cast<NetworkReachability>(State().internetReachability); }
inline const std::string& identifier() { return State().identifier; }
inline const std::string& productName() { return State().productName; }
// Copies `text` to the clipboard; false when there is none to copy to (headless).
bool SetClipboard(const std::string& text);
}  // namespace Application

}  // namespace cape
