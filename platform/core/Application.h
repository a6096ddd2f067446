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
};

namespace Application {
ApplicationState& State();
inline void Quit() { State().quitRequested = true; }
inline void SetResolution(int w, int h, bool fullScreen) {
  State().requestedWidth = w;
  State().requestedHeight = h;
  State().requestedFullScreen = fullScreen;
}
void OpenURL(const std::string& url);
}  // namespace Application

}  // namespace cape
