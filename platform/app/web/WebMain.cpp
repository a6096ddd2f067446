// The game in the browser: the web build's entry. The page (shell.html, pre.js) downloads the
// data file with the assets, mounts the saved values' IndexedDB file system, then calls main:
// the engine loads the first scene and runs one frame per requestAnimationFrame into a WebGL 2
// context on the page's canvas.
//
//   canvas      sized every frame to its CSS size × the device pixel ratio (capped at
//               kMaxPixelRatio), which the game and its UI see as the screen
//   devices     platform/input/WebInput.h; the first tap (inside its handler) starts the sound
//   hidden page the frame loop stops, the sound is suspended and the saved values are copied to
//               IndexedDB; on return the loop resumes without counting the time away
//   the page    cape_web_state() answers with the run's state as JSON (the page's status
//               line and the browser test read it); cape_web_set_value writes a saved value
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/DataError.h"
#include "platform/input/Input.h"
#include "platform/input/WebInput.h"
#include "platform/physics/LayerCollisionMatrix.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/SavedValues.h"
#include "platform/ui/RectTransform.h"

namespace cape {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0;  // phones report up to 3-4; the fill rate is the limit
constexpr int kTimingWindow = 120;      // frames averaged for the frame times

struct WebGame {
  Engine engine;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
  RenderSystem* render = nullptr;
  double lastFrameAt = -1;  // ms; -1: the next frame is the first after a start or a return
  bool hidden = false;
  bool stopped = false;
  long frames = 0;
  double workMs[kTimingWindow] = {};    // time spent in Engine::Frame
  double intervalMs[kTimingWindow] = {};  // time between frames
  std::string error;
};

WebGame* gGame = nullptr;
WindowMetrics gMetrics;

EM_JS(void, cape_page_error, (const char* text), {
  if (Module.capeShowError) Module.capeShowError(UTF8ToString(text));
});
EM_JS(void, cape_page_started, (), {
  if (Module.capeStarted) Module.capeStarted();
});
EM_JS(void, cape_page_flush_saves, (), {
  if (Module.capeFlushSaves) Module.capeFlushSaves();
});
EM_JS(void, cape_page_open_url, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});
// Whether the page runs on a touch screen.
EM_JS(int, cape_page_touch_screen, (), {
  return (navigator.maxTouchPoints || 0) > 0 || "ontouchstart" in window ? 1 : 0;
});
// A document of the game's (in the data package) opens in a new tab from its bytes, offline.
EM_JS(void, cape_page_open_document, (const char* path), {
  var p = UTF8ToString(path);
  try {
    var type = /\.html?$/i.test(p) ? "text/html;charset=utf-8" : "text/plain;charset=utf-8";
    var url = URL.createObjectURL(new Blob([FS.readFile(p)], {type: type}));
    window.open(url, "_blank", "noopener");
  } catch (e) {
    console.warn("could not open document " + p + ": " + e);
  }
});
// Emscripten's OpenAL makes one Web Audio context per OpenAL context; browsers start them
// suspended until a tap.
EM_JS(void, cape_page_audio, (int running), {
  if (typeof AL === "undefined" || !AL.contexts) return;
  for (var id in AL.contexts) {
    var c = AL.contexts[id];
    if (!c || !c.audioCtx) continue;
    if (running) c.audioCtx.resume(); else c.audioCtx.suspend();
  }
});

// Stops the game with one message on the page (and in the log).
void Fail(const std::string& text) {
  if (gGame) {
    gGame->error = text;
    gGame->stopped = true;
    gGame->engine.log().Write(LogLevel::Error, text);
  }
  cape_page_error(text.c_str());
  emscripten_cancel_main_loop();
}

// The canvas's drawing buffer follows its CSS size and the pixel ratio.
void FitCanvas(WebGame& g) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  const int pointsW = std::max(1, static_cast<int>(std::lround(cssW)));
  const int pointsH = std::max(1, static_cast<int>(std::lround(cssH)));
  if (gMetrics.open && w == gMetrics.pixelWidth && h == gMetrics.pixelHeight && pointsW == gMetrics.width &&
      pointsH == gMetrics.height)
    return;
  emscripten_set_canvas_element_size(kCanvas, w, h);
  gMetrics.open = true;
  gMetrics.width = pointsW;
  gMetrics.height = pointsH;
  gMetrics.pixelWidth = w;
  gMetrics.pixelHeight = h;
  if (Input* in = g.engine.GetSystem<Input>()) in->SetScreenSize(w, h);
  if (g.render) g.render->SetDisplaySize(w, h);
}

void RunFrame(void* arg) {
  WebGame& g = *static_cast<WebGame*>(arg);
  if (g.stopped || g.hidden) return;
  const double start = emscripten_get_now();
  // The first frame after a start or a return from a hidden page counts one display frame.
  const double interval = g.lastFrameAt < 0 ? 1000.0 / 60.0 : start - g.lastFrameAt;
  g.lastFrameAt = start;
  try {
    FitCanvas(g);
    PollWebGamepads();  // the Gamepad API has no events for sticks: read once a frame
    g.engine.Frame(static_cast<float>(interval / 1000.0));
    // A locked pointer is given back as soon as the game frees it (a panel, the pause menu).
    if (Input* input = g.engine.GetSystem<Input>(); input && input->pointerCaptured() && !g.engine.app().cursorLocked)
      emscripten_exit_pointerlock();
  } catch (const DataError& e) {
    Fail(e.what());
    return;
  } catch (const std::exception& e) {
    Fail("stopped at frame " + std::to_string(g.frames) + ": " + e.what());
    return;
  }
  const int slot = static_cast<int>(g.frames % kTimingWindow);
  g.workMs[slot] = emscripten_get_now() - start;
  g.intervalMs[slot] = interval;
  ++g.frames;
  if (g.frames == 1) cape_page_started();
  if (g.engine.app().quitRequested) {
    g.stopped = true;
    emscripten_cancel_main_loop();
  }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
  WebGame& g = *static_cast<WebGame*>(arg);
  if (e->hidden && !g.hidden) {
    g.hidden = true;
    emscripten_pause_main_loop();
    cape_page_audio(0);
    // A hidden page may never come back: what the game wrote goes to IndexedDB now.
    std::string why;
    if (SavedValues::Current().Flush(0, &why)) g.engine.log().Write(LogLevel::Info, "page hidden: paused, saved values stored");
    else g.engine.log().Write(LogLevel::Warning, "page hidden: paused; some saved values could not be stored: " + why);
    cape_page_flush_saves();
  } else if (!e->hidden && g.hidden) {
    g.hidden = false;
    g.lastFrameAt = -1;
    cape_page_audio(1);
    emscripten_resume_main_loop();
    g.engine.log().Write(LogLevel::Info, "page shown: resumed");
  }
  return EM_FALSE;
}

void OnFirstPress() { cape_page_audio(1); }

double Average(const double* v, long count) {
  const long n = std::min<long>(count, kTimingWindow);
  if (n <= 0) return 0;
  double sum = 0;
  for (long i = 0; i < n; ++i) sum += v[i];
  return sum / static_cast<double>(n);
}

// A screen rectangle (pixels, origin bottom left) in CSS pixels of the canvas (origin top left).
nlohmann::json CssRect(const Rect& r) {
  const double sx = gMetrics.pixelWidth > 0 ? static_cast<double>(gMetrics.width) / gMetrics.pixelWidth : 1;
  const double sy = gMetrics.pixelHeight > 0 ? static_cast<double>(gMetrics.height) / gMetrics.pixelHeight : 1;
  return {{"x", r.min.x * sx}, {"y", (gMetrics.pixelHeight - r.max().y) * sy}, {"width", r.size.x * sx},
          {"height", r.size.y * sy}};
}

int Start(const std::string& sceneWanted) {
  AudioSystem::SetHeadless(false);
  gGame = new WebGame;  // lives as long as the page
  WebGame& g = *gGame;
  Engine& engine = g.engine;
  engine.MakeCurrent();
  engine.log().SetEcho(true);
  engine.app().openUrl = [](const std::string& url) { cape_page_open_url(url.c_str()); };
  engine.app().openDocument = [](const std::string& path) { cape_page_open_document(path.c_str()); };
  try {
    AssetDatabase::Current().SetRoot("/assets");
    Input::Current().ReloadAxes();
    LayerCollisionMatrix::FromProject(AssetDatabase::Current().project());
  } catch (const DataError& e) {
    Fail(e.what());
    return 1;
  }
  try {
    SavedValues::Current().Open(PrefsStore::DefaultDirectory());
  } catch (const StoreError& e) {
    Fail(std::string(e.what()) + " (the store was left as it is)");
    return 1;
  }

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  g.gl = emscripten_webgl_create_context(kCanvas, &attrs);
  if (g.gl <= 0) {
    Fail("this browser cannot draw WebGL 2 on the canvas");
    return 1;
  }
  emscripten_webgl_make_context_current(g.gl);
  g.render = engine.GetSystem<RenderSystem>();
  FitCanvas(g);
  std::string why;
  if (!g.render || !g.render->AttachDisplay(gMetrics.pixelWidth, gMetrics.pixelHeight, &why)) {
    Fail("no display: " + (g.render ? why : std::string("the engine has no renderer")));
    return 1;
  }

  SceneManager& scenes = engine.scenes();
  const BuildScene* first = scenes.FindBuildScene(sceneWanted);
  if (!first && sceneWanted.find_first_not_of("0123456789") == std::string::npos && !sceneWanted.empty())
    first = scenes.FindBuildScene(std::atoi(sceneWanted.c_str()));
  if (!first) {
    Fail("no scene \"" + sceneWanted + "\" in the build list");
    return 1;
  }
  try {
    scenes.LoadSceneNow(*first);
  } catch (const std::exception& e) {
    Fail(e.what());
    return 1;
  }
  InstallWebInput(kCanvas, OnFirstPress);
  // The controls follow the device in use, as on the desktop: a touch screen starts on the
  // on-screen controls, a keyboard or a gamepad in use switches to them, a touch back.
  if (Input* input = g.engine.GetSystem<Input>()) input->SetDesktop(true, cape_page_touch_screen() != 0);
  emscripten_set_visibilitychange_callback(&g, EM_FALSE, OnVisibility);
  emscripten_set_main_loop_arg(RunFrame, &g, 0, EM_TRUE);  // requestAnimationFrame; never returns
  return 0;
}

EM_JS(char*, cape_page_scene, (), {
  // Without ?scene= the game starts as on a phone: the first scene of the build list (the
  // start-up screen with the consent panel).
  var name = new URLSearchParams(location.search).get("scene") || "0";
  var size = lengthBytesUTF8(name) + 1;
  var out = _malloc(size);
  stringToUTF8(name, out, size);
  return out;
});

}  // namespace

// ---- The window contract (platform/app/Window.h) for the canvas --------------------------

void RegisterWindowEventListener(WindowEventListener) {}
WindowMetrics CurrentWindowMetrics() { return gMetrics; }
Vec2 WindowPointToScreen(float x, float y) {
  if (!gMetrics.open || gMetrics.width <= 0 || gMetrics.height <= 0) return {x, y};
  const float sx = static_cast<float>(gMetrics.pixelWidth) / gMetrics.width;
  const float sy = static_cast<float>(gMetrics.pixelHeight) / gMetrics.height;
  return {x * sx, static_cast<float>(gMetrics.pixelHeight) - y * sy};
}

}  // namespace cape

extern "C" {

// The run's state as JSON, valid until the next call. `paths`: UI object paths separated by
// commas whose screen rectangles (CSS pixels of the canvas, origin top left) are wanted.
EMSCRIPTEN_KEEPALIVE const char* cape_web_state(const char* paths) {
  using cape::gGame;
  static std::string out;
  nlohmann::json s;
  s["ready"] = gGame != nullptr && gGame->frames > 0 && !gGame->stopped;
  s["error"] = gGame ? gGame->error : std::string();
  if (gGame) {
    cape::Engine& engine = gGame->engine;
    s["frames"] = gGame->frames;
    s["hidden"] = gGame->hidden;
    s["frameMs"] = cape::Average(gGame->workMs, gGame->frames);
    s["intervalMs"] = cape::Average(gGame->intervalMs, gGame->frames);
    s["screen"] = {cape::gMetrics.pixelWidth, cape::gMetrics.pixelHeight};
    s["css"] = {cape::gMetrics.width, cape::gMetrics.height};
    s["time"] = engine.time().time;
    if (const cape::Scene* active = engine.scenes().activeScene()) s["scene"] = active->name();
    s["touches"] = cape::Input::touchCount();
    if (cape::GameObject* player = engine.FindWithTag("Player")) {
      const cape::Vec3 p = player->transform().position();
      s["player"] = {p.x, p.y, p.z};
    } else {
      s["player"] = nullptr;
    }
    nlohmann::json prefs = nlohmann::json::object();
    for (auto& [k, v] : cape::SavedValues::Current().All()) prefs[k] = v;
    s["prefs"] = prefs;
    nlohmann::json rects = nlohmann::json::object();
    std::stringstream list(paths ? paths : "");
    for (std::string path; std::getline(list, path, ',');) {
      if (path.empty()) continue;
      cape::GameObject* o = engine.FindObject(path);
      cape::RectTransform* rt = o ? o->GetComponent<cape::RectTransform>() : nullptr;
      rects[path] = rt && o->activeInHierarchy() ? cape::CssRect(rt->screenRect()) : nlohmann::json(nullptr);
    }
    s["rects"] = rects;
    nlohmann::json log = nlohmann::json::array();
    const auto& lines = engine.log().lines();
    for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) log.push_back(lines[i]);
    s["log"] = log;
  }
  out = s.dump();
  return out.c_str();
}

// Writes a saved value through the game's store (and so to IndexedDB).
EMSCRIPTEN_KEEPALIVE void cape_web_set_value(const char* key, int value) {
  if (cape::gGame && key) cape::SavedValues::Current().Set(key, value);
}

// The page's first tap, for a page that handles it itself.
EMSCRIPTEN_KEEPALIVE void cape_web_unlock() { cape::OnFirstPress(); }

}  // extern "C"

int main() {
  char* scene = cape::cape_page_scene();
  const std::string wanted = scene;
  free(scene);
  return cape::Start(wanted);
}

#endif  // __EMSCRIPTEN__
