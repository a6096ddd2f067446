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
  // Opens a document file (an absolute path inside the assets) for reading with the platform's
  // viewer; the runner sets it (headless: logs).
  std::function<void(const std::string&)> openDocument;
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
// Opens a document shipped with the game, `assetPath` relative to the assets folder (the
// privacy policy, the terms), so it reads offline. A path outside the assets or a missing file
// is refused with a warning.
void OpenDocument(const std::string& assetPath);
inline NetworkReachability internetReachability() { return static_cast<NetworkReachability>(State().internetReachability); }
inline const std::string& identifier() { return State().identifier; }
inline const std::string& productName() { return State().productName; }
// Copies `text` to the clipboard; false when there is none to copy to (headless).
bool SetClipboard(const std::string& text);
}  // namespace Application

}  // namespace cape
