#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where
// that is all there is), drawing the engine's frames until it is closed or the game quits.
//
// Device events (keyboard, mouse, wheel, touch, gamepads, text) are handed on untouched: to
// every listener registered with RegisterWindowEventListener (the input layer registers one
// beside itself) and then to WindowOptions::onEvent. SDL reports positions in window points
// with the origin at the top left; WindowPointToScreen turns them into the engine's screen
// pixels (origin bottom left).
//
// Keys the window keeps for itself: F12 saves a screenshot (into the pictures folder, the path
// logged), F11 toggles full screen, F3 shows the frame statistics (FrameStatsOverlay.h).
//
// Each frame the window follows the application state (platform/core/Application.h): the
// player's display settings when set (size, full screen, vsync, frame cap), else the game's
// requests; the pointer's visibility and capture (relative mouse mode, only while the window has
// the focus); and it reports focus and background changes there. At opening it tells the input
// layer that a desktop feeds it, and whether a touch screen is there.
#include <functional>
#include <string>

#include "platform/math/Math.h"

union SDL_Event;

namespace cape {

class Engine;

struct WindowOptions {
  std::string title = "Cape City";
  int width = 1280, height = 720;  // window size in points
  bool fullScreen = false;         // borderless, the size of the desktop
  // Stops after this many frames (-1: until the window is closed or the game quits).
  int maxFrames = -1;
  // Seconds each frame advances the game by; 0 (the default) is the real time since the last
  // frame. Scripted window runs set it so their moves do not depend on how fast frames draw.
  float fixedDeltaTime = 0;
  // Called in each frame (0-based) where Engine::Frame runs its `atStart` step (after time
  // advances, before the systems' FrameBegin): the runner's timed input goes here, exactly as
  // in a headless run.
  std::function<void(int frame)> atFrameStart;
  // Every SDL event of the frame, after the registered listeners.
  std::function<void(const SDL_Event&)> onEvent;
  // Asked each frame once the window is to close (closed, or the game quit): true keeps it
  // open and the frames running (the runner shows that saved values could not be stored).
  std::function<bool()> holdOpen;
  // Where F12 writes capecity-<date>-<time>.png; empty: PicturesDirectory().
  std::string screenshotDir;
};

// The user's pictures folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else ~/Pictures.
std::string PicturesDirectory();

// True when a window can be opened here: a display to talk to and SDL's video working.
bool HasDisplay();

// Runs the engine's frame loop in a window: real frame times, paced to the engine's
// targetFrameRate when it asks for one (vsync otherwise). The window's size, in pixels, is the
// screen the game and its UI see; the game's resolution requests resize it. Returns 0 when
// the window was closed or the game quit, 1 (the reason logged) when no window could be made.
int RunWindowed(Engine& engine, const WindowOptions& options);

using WindowEventListener = std::function<void(const SDL_Event&)>;
// For static registrars: every window opened from now on hands its events to `listener`.
void RegisterWindowEventListener(WindowEventListener listener);

struct WindowMetrics {
  bool open = false;
  int width = 0, height = 0;            // points
  int pixelWidth = 0, pixelHeight = 0;  // drawable pixels (more than points on high-DPI screens)
};
// The window now running, if any.
WindowMetrics CurrentWindowMetrics();
// A position in window points (origin top left) as engine screen pixels (origin bottom left).
Vec2 WindowPointToScreen(float x, float y);

}  // namespace cape
