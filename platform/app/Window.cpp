/*
 * Opens an SDL window with an OpenGL context, attaches the engine's renderer to it and runs the
 * engine frame by frame until something asks to close. Each pass drains SDL's events, follows the
 * display settings or the game's size requests, updates the pointer and swap interval, runs
 * Engine::Frame and then sleeps if a frame rate is set. The window's size lives in one shared
 * record, refreshed after each size change and read by the point-to-pixel conversion. Setup runs
 * in the order SDL, window, context, renderer, and teardown goes the opposite way.
 */
#include "platform/app/Window.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/FrameStatsOverlay.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"

namespace cape {

namespace {

// The list is a function-local static, so it is built on first use: a static registrar in another
// source file can add to it before this file's own globals are initialised.
std::vector<WindowEventListener>& Listeners() {
  static std::vector<WindowEventListener> list;
  return list;
}

// Filled while RunWindowed has a window and reset to zeros with open false when it ends or fails
// to attach the renderer.
WindowMetrics gMetrics;

// SDL counts users per subsystem, so the mask given to SDL_InitSubSystem must also be the one
// given to QuitSdl.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

// Quits what this file started; the last user of SDL shuts it down whole (that also closes
// its session-bus connection).
void QuitSdl(Uint32 subsystems) {
  SDL_QuitSubSystem(subsystems);
  // SDL_WasInit returns the mask of subsystems still running; zero means nobody else in the
  // process holds one.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string ScreenshotName(const std::string& dir) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps only the part within the current second, so 1234567 ms gives 567. It tells
  // apart shots taken in the same second.
  const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024 and 03. The zero-padded
  // fields make names sort by time, as in capecity-20240309-070502-045.png.
  std::snprintf(buf, sizeof buf, "capecity-%04d%02d%02d-%02d%02d%02d-%03d.png", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, ms);
  return (std::filesystem::path(dir) / buf).string();
}

// The engine sees the window's drawable pixels as its screen.
void Resized(Engine& engine, SDL_Window* window) {
  // The metrics are refreshed first because the pixel size handed to the input and render systems
  // is read from them. Either system may be absent.
  SDL_GetWindowSize(window, &gMetrics.width, &gMetrics.height);
  SDL_GL_GetDrawableSize(window, &gMetrics.pixelWidth, &gMetrics.pixelHeight);
  if (Input* in = engine.GetSystem<Input>()) in->SetScreenSize(gMetrics.pixelWidth, gMetrics.pixelHeight);
  if (RenderSystem* rs = engine.GetSystem<RenderSystem>()) rs->SetDisplaySize(gMetrics.pixelWidth, gMetrics.pixelHeight);
}

// Tries desktop OpenGL first and OpenGL ES second. SDL keeps these attributes globally and reads
// them when a context is created, so profile and both version numbers are set again before the
// second try. When both fail it returns null and leaves `description` untouched.
SDL_GLContext MakeContext(SDL_Window* window, std::string& description) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  if (SDL_GLContext c = SDL_GL_CreateContext(window)) {
    description = "OpenGL 3.3 core";
    return c;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  if (SDL_GLContext c = SDL_GL_CreateContext(window)) {
    description = "OpenGL ES 3.0";
    return c;
  }
  return nullptr;
}

// A window that grew past its display's edge (a bigger size asked for) is moved back onto it,
// centred where it does not fit: without a window manager nobody else would.
void KeepOnDisplay(SDL_Window* window) {
  SDL_Rect bounds;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  // On a 1920x1080 display at 0,0, a 1600x900 window at x = 500 ends at 2100 and does not fit, so
  // it moves to 160,90. A 2560 wide window would get -320; the max below turns that into 0,
  // keeping its left edge on the display.
  const bool fits = x >= bounds.x && y >= bounds.y && x + w <= bounds.x + bounds.w && y + h <= bounds.y + bounds.h;
  if (fits) return;
  SDL_SetWindowPosition(window, bounds.x + std::max(0, (bounds.w - w) / 2), bounds.y + std::max(0, (bounds.h - h) / 2));
}

// The pointer as the game wants it; capture only while the window has the focus, so the
// pointer is free to leave for another window.
void ApplyCursor(Engine& engine, bool focused) {
  const ApplicationState& app = engine.app();
  const bool capture = app.cursorLocked && focused;
  // This runs every frame, so SDL's current mode is compared first and changed only when it
  // differs. The pointer shape below is handled the same way.
  if (static_cast<bool>(SDL_GetRelativeMouseMode()) != capture) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
  // Capture wins over cursorVisible: a captured pointer stays hidden even if the game wants it
  // shown.
  const int show = app.cursorVisible && !capture ? SDL_ENABLE : SDL_DISABLE;
  if (SDL_ShowCursor(SDL_QUERY) != show) SDL_ShowCursor(show);
  if (Input* in = engine.GetSystem<Input>()) in->SetPointerCaptured(capture);
}

// Replaces only a leading $HOME (5 characters) or ~, so "$HOME/Pictures" with home "/home/u"
// becomes "/home/u/Pictures". Other values come back unchanged.
std::string ExpandHome(std::string v, const std::string& home) {
  if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
  else if (v.rfind("~", 0) == 0) v = home + v.substr(1);
  return v;
}

}  // namespace

std::string PicturesDirectory() {
  const char* homeEnv = std::getenv("HOME");
  const std::string home = homeEnv ? homeEnv : ".";
  // A variable that is set but empty counts as unset, here and for XDG_CONFIG_HOME below.
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p) return ExpandHome(p, home);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path dirs = std::filesystem::path(config && *config ? config : home + "/.config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  // If the file cannot be opened the loop ends at once and the default folder is used. The key
  // must start the line, which also skips commented-out entries.
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // The length check matters for a value that is a single quote mark: it would be both front and
    // back, and the length minus 2 would wrap around.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty()) return ExpandHome(v, home);
  }
  return home + "/Pictures";
}

void RegisterWindowEventListener(WindowEventListener listener) { Listeners().push_back(std::move(listener)); }

WindowMetrics CurrentWindowMetrics() { return gMetrics; }

// Scales by pixels per point and flips y. With 1280x720 points on 2560x1440 pixels, the point
// 100,50 becomes 200,1340. Without an open window of positive size the input is returned as it is,
// which also avoids dividing by zero.
Vec2 WindowPointToScreen(float x, float y) {
  if (!gMetrics.open || gMetrics.width <= 0 || gMetrics.height <= 0) return {x, y};
  const float sx = static_cast<float>(gMetrics.pixelWidth) / gMetrics.width;
  const float sy = static_cast<float>(gMetrics.pixelHeight) / gMetrics.height;
  return {x * sx, static_cast<float>(gMetrics.pixelHeight) - y * sy};
}

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // These SDL drivers start without a real screen, so they are ruled out by name; the environment
  // checks come before SDL is started at all.
  if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) return false;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // The count is taken before QuitSdl because it needs the video subsystem running.
  const bool ok = SDL_GetNumVideoDisplays() > 0;
  QuitSdl(SDL_INIT_VIDEO);
  return ok;
}

int RunWindowed(Engine& engine, const WindowOptions& options) {
  engine.MakeCurrent();
  // SDL makes GLX contexts current while it creates the window: none of EGL's may be current.
  ReleaseOffscreenContext();
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    engine.log().Write(LogLevel::Error, std::string("no window: ") + SDL_GetError());
    return 1;
  }
  // The buffer attributes are set before SDL_CreateWindow, since the window's pixel format is
  // chosen there.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const DisplaySettings& display = engine.app().display;
  // Display settings that are set take precedence over the caller's options, here and for the
  // size, which is never less than 64 points a side.
  const bool startFull = display.set ? display.fullScreen : options.fullScreen;
  if (startFull) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(64, display.set ? display.width : options.width),
                                        std::max(64, display.set ? display.height : options.height), flags);
  std::string contextKind;
  SDL_GLContext context = window ? MakeContext(window, contextKind) : nullptr;
  if (!context) {
    // The error text is logged before the cleanup, whose own SDL calls could replace it.
    engine.log().Write(LogLevel::Error, std::string("no window: ") + SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    QuitSdl(kSubsystems);
    return 1;
  }
  SDL_GL_MakeCurrent(window, context);
  gMetrics = {};
  gMetrics.open = true;
  RenderSystem* rs = engine.GetSystem<RenderSystem>();
  // Must come before AttachDisplay, which is given the pixel size measured here.
  Resized(engine, window);
  std::string error;
  if (!rs || !rs->AttachDisplay(gMetrics.pixelWidth, gMetrics.pixelHeight, &error)) {
    engine.log().Write(LogLevel::Error, "no window: " + (rs ? error : std::string("the engine has no renderer")));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    QuitSdl(kSubsystems);
    gMetrics = {};
    return 1;
  }
  // Each frame is presented at the next one's render phase: a software rasteriser finishes it
  // while the game updates the next.
  rs->presentPrevious = [window] { SDL_GL_SwapWindow(window); };

  if (Input* in = engine.GetSystem<Input>()) in->SetDesktop(true, SDL_GetNumTouchDevices() > 0);
  const std::string screenshotDir = options.screenshotDir.empty() ? PicturesDirectory() : options.screenshotDir;
  FrameStatsOverlay stats;

  using Clock = std::chrono::steady_clock;
  std::vector<SDL_GameController*> pads;
  // The loop asks only for 0 or 1, so -2 differs from both and the first frame sets the interval.
  int swapInterval = -2;  // not set yet
  // The last size the game requested. A request acts once, so a later resize by hand is not undone
  // on the next frame.
  int lastW = 0, lastH = 0;
  bool fullScreen = startFull;
  bool focused = true;
  // The player's display settings as last applied (so a change is applied once).
  DisplaySettings applied = display;
  // Starting 16 ms back gives the first frame a step of about one 60 Hz frame instead of nearly
  // zero.
  Clock::time_point last = Clock::now() - std::chrono::milliseconds(16);
  bool closing = false;
  // Without a holdOpen callback the window may close at once.
  auto mayClose = [&] { return !(options.holdOpen && options.holdOpen()); };
  // A negative maxFrames means no limit; 0 runs no frame.
  for (int frame = 0; options.maxFrames < 0 || frame < options.maxFrames; ++frame) {
    const Clock::time_point start = Clock::now();
    const float dt = options.fixedDeltaTime > 0 ? options.fixedDeltaTime
                                                : std::chrono::duration<float>(start - last).count();
    last = start;

    bool closed = false, shot = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: closed = true; break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: Resized(engine, window); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focused = engine.app().hasFocus = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused = engine.app().hasFocus = true; break;
            case SDL_WINDOWEVENT_MINIMIZED: engine.app().inBackground = true; break;
            case SDL_WINDOWEVENT_RESTORED: engine.app().inBackground = false; break;
            default: break;
          }
          break;
        case SDL_APP_WILLENTERBACKGROUND: engine.app().inBackground = true; break;
        case SDL_APP_DIDENTERFOREGROUND: engine.app().inBackground = false; break;
        // SDL also sends this event for pads already connected at startup, so no separate scan is
        // needed. `which` is a device index here but an instance id in the removal event, hence
        // the lookup through the joystick there.
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(pad);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          for (auto it = pads.begin(); it != pads.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
              SDL_GameControllerClose(*it);
              // Erasing invalidates the iterator, so the loop has to be left right after.
              pads.erase(it);
              break;
            }
          break;
        case SDL_KEYDOWN:
          // Auto-repeat is ignored so that holding F11 or F3 does not keep toggling. The break
          // leaves only the switch: listeners still receive the repeats.
          if (e.key.repeat) break;
          if (e.key.keysym.sym == SDLK_F12) shot = true;
          if (e.key.keysym.sym == SDLK_F3) stats.Toggle(*rs);
          if (e.key.keysym.sym == SDLK_F11) {
            fullScreen = !fullScreen;
            // The new mode is written back to the application state; otherwise, with display
            // settings set, the comparison further down would undo the toggle in the same frame.
            engine.app().display.fullScreen = applied.fullScreen = fullScreen;
            SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            Resized(engine, window);
          }
          break;
        default: break;
      }
      // Listeners run after the window's own handling, so on a resize event they already see the
      // new metrics.
      for (auto& l : Listeners()) l(e);
      if (options.onEvent) options.onEvent(e);
    }
    // Once set, `closing` stays set, so a close held back by holdOpen is asked about again each
    // frame until it is allowed.
    closing = closing || closed || engine.app().quitRequested;
    if (closing && mayClose()) break;

    // The player's display settings when set; otherwise the game's requests: a window size,
    // and a frame rate (paced here, or vsync).
    ApplicationState& app = engine.app();
    int target = engine.time().targetFrameRate;
    // A target rate is paced by the sleep at the end of the loop, so vsync is turned off for it;
    // without a target, vsync does the pacing.
    int wantedInterval = target > 0 ? 0 : 1;
    if (app.display.set) {
      const DisplaySettings& d = app.display;
      if (d.fullScreen != fullScreen) {
        fullScreen = d.fullScreen;
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        Resized(engine, window);
      }
      // Full screen was settled just above, so leaving it and changing the size can happen in one
      // pass. The !applied.set test applies the size the first time settings appear, even if the
      // numbers match.
      if (!fullScreen && (d.width != applied.width || d.height != applied.height || !applied.set)) {
        SDL_SetWindowSize(window, std::max(64, d.width), std::max(64, d.height));
        KeepOnDisplay(window);
        Resized(engine, window);
      }
      applied = d;
      target = d.frameCap;
      wantedInterval = d.vsync ? 1 : 0;
    } else if (app.requestedWidth > 0 && app.requestedHeight > 0 && (app.requestedWidth != lastW || app.requestedHeight != lastH)) {
      lastW = app.requestedWidth;
      lastH = app.requestedHeight;
      if (!fullScreen) {
        SDL_SetWindowSize(window, lastW, lastH);
        KeepOnDisplay(window);
        Resized(engine, window);
      }
    }
    ApplyCursor(engine, focused);
    if (wantedInterval != swapInterval) {
      SDL_GL_SetSwapInterval(wantedInterval);
      swapInterval = wantedInterval;
    }

    if (options.atFrameStart) engine.Frame(dt, [&options, frame] { options.atFrameStart(frame); });
    else engine.Frame(dt);
    stats.Record(dt, rs->lastStats());
    if (shot) {
      // With an error_code, a folder that cannot be made does not throw out of the loop; the
      // result that gets logged is the save's.
      std::error_code ec;
      std::filesystem::create_directories(screenshotDir, ec);
      const std::string path = ScreenshotName(screenshotDir);
      std::string why;
      if (SaveScreenshot(path, gMetrics.pixelWidth, gMetrics.pixelHeight, &why)) engine.log().Write(LogLevel::Info, "screenshot: " + path);
      else engine.log().Write(LogLevel::Warning, "no screenshot: " + why);
    }
    // Catches a quit requested during this frame without waiting for the next pass. The !closing
    // test keeps holdOpen from being asked twice in one frame.
    if (engine.app().quitRequested && !closing && mayClose()) break;
    // The deadline counts from the frame's start, so work time is included: at a target of 50, a
    // frame that took 12 ms sleeps about 8 ms, and one over 20 ms does not sleep.
    if (target > 0) std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target)));
  }

  stats.Hide();
  if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
  if (Input* in = engine.GetSystem<Input>()) {
    in->SetDesktop(false);
    in->SetPointerCaptured(false);
  }
  // The renderer lets go of the display while the context still exists; the context goes before
  // its window, and the pads are closed before their subsystem is quit.
  rs->DetachDisplay();
  for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  QuitSdl(kSubsystems);
  gMetrics = {};
  return 0;
}

}  // namespace cape
