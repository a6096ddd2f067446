#pragma once
// Requests of the game to the application around it: quitting, the display mode, opening an
// address. The frame loop (window or headless runner) answers them.
#include <functional>
#include <string>

namespace cape {

// The player's display settings. Once `set`, the desktop window follows them rather than the
// game's own resolution and frame-rate requests.
struct DisplaySettings {
  bool set = false;
  int width = 1280, height = 720;  // window size in points, when not full screen
  bool fullScreen = false;         // borderless, the size of the desktop
  bool vsync = true;               // wait for the display's refresh
  int frameCap = 0;                // frames per second at most; 0: no cap
};

struct ApplicationState {
  bool quitRequested = false;
  int requestedWidth = 0, requestedHeight = 0;
  bool requestedFullScreen = false;
  DisplaySettings display;
  // The mouse pointer: shown or hidden, and captured (the window's relative mouse mode: the
  // pointer is hidden, stays put and its motion only turns the view).
  bool cursorVisible = true;
  bool cursorLocked = false;
  // The window has the keyboard focus / the app is in the background (minimised, or a phone's
  // home screen). The window sets them; the game pauses on them.
  bool hasFocus = true;
  bool inBackground = false;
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
