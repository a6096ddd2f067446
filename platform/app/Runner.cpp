/*
 * Turns a command line into a RunnerOptions and carries one run of the game from it. RunnerMain
 * parses the arguments, answers --help and --components itself and hands everything else to
 * RunGame, which prepares the engine, assets, store, input script and first scene in that order.
 * Frames then come from the window loop or the headless loop, and both call the same per-frame
 * closure to compare a replay, record and apply scripted events. After the last frame the saved
 * values, recording, screenshot and dump are written in turn. Status 2 stands for a bad argument,
 * 1 for a run that failed.
 */
#include "platform/app/Runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>

#include <SDL2/SDL.h>

#include "platform/app/ComponentReference.h"
#include "platform/app/DamagedStore.h"
#include "platform/app/InputScript.h"
#include "platform/app/QuitSave.h"
#include "platform/app/RunnerRecording.h"
#include "platform/app/UrlOpener.h"
#include "platform/app/Window.h"
#include "platform/render/Screenshot.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/physics/LayerCollisionMatrix.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Dump.h"
#include "platform/storage/SavedValues.h"

namespace cape {

namespace fs = std::filesystem;

// Goes to stdout for --help and to stderr after a parse error. The text is kept by hand, so a flag
// added to ParseRunnerArgs needs its entry here too.
std::string RunnerUsage() {
  return "usage: capecity [--headless] [--scene NAME|INDEX] [--frames N] [--dt SECONDS] [--seed N]\n"
         "                [--assets DIR] [--save-dir DIR] [--input FILE.json] [--dump FILE.json]\n"
         "                [--screenshot FILE.png] [--offline] [--record FILE.json]\n"
         "       capecity --components   (every scene component: fields, types, defaults, operations)\n";
}

namespace {
// A value quoted in a refusal: its start when it is long.
std::string Quote(const std::string& v) { return "\"" + ShortenedForMessage(v, 80) + "\""; }

// Both bounds are inclusive. strtoll leaves `end` on the first character it could not use, so
// "12x" stops at the x and is refused. On overflow it returns a clamped number and tells so only
// through errno, which is why errno is cleared first.
long long ParseInteger(const std::string& flag, const std::string& v, long long lo, long long hi) {
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(v.c_str(), &end, 10);
  // The empty string needs its own test: strtoll gives 0 for it with `end` on the terminator,
  // which would pass as a valid 0.
  if (v.empty() || *end != '\0' || errno == ERANGE || n < lo || n > hi)
    throw std::invalid_argument(flag + " expects a whole number from " + std::to_string(lo) + " to " +
                                std::to_string(hi) + ", got " + Quote(v));
  return n;
}
}  // namespace

constexpr double kMinDt = 1e-6;

// Walks the arguments once. A flag with a value moves `i` onto that value, so the loop's own step
// lands on the next flag: for --frames 10 --offline, `i` goes 0, 1, 2. A repeated flag replaces
// its earlier value, and the first bad argument throws.
RunnerOptions ParseRunnerArgs(const std::vector<std::string>& args) {
  RunnerOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes whatever comes next, even text that looks like a flag. `a` stays bound to the flag
    // after `i` moves, so messages still name the flag.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    // An empty name would silently mean "the default" (for --save-dir: the player's real store).
    auto path = [&](const char* what) -> const std::string& {
      const std::string& v = value();
      if (v.empty()) throw std::invalid_argument(a + " needs a " + what);
      return v;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--components") o.components = true;
    else if (a == "--scene") {
      o.scene = value();
      if (o.scene.empty()) throw std::invalid_argument("--scene needs a scene name or build index");
    } else if (a == "--frames") o.frames = static_cast<int>(ParseInteger(a, value(), 0, 100000000));
    else if (a == "--dt") {
      const std::string& v = value();
      char* end = nullptr;
      errno = 0;
      // strtod also accepts "nan" and "inf". The bound written as !(d >= kMinDt) refuses NaN,
      // which fails every ordering comparison, and d > 1 refuses infinity.
      double d = std::strtod(v.c_str(), &end);
      // Below a microsecond a step is lost in the float clock (1e-300 would even become 0).
      if (v.empty() || *end != '\0' || errno == ERANGE || !(d >= kMinDt) || d > 1)
        throw std::invalid_argument("--dt expects seconds per frame, more than 0 (at least 0.000001) and at most 1, got " + Quote(v));
      o.dt = static_cast<float>(d);
    } else if (a == "--seed") {
      o.seed = static_cast<std::uint64_t>(ParseInteger(a, value(), 0, INT64_MAX));
      // Tells an explicit --seed 0 from the default 0, which a recording's seed may replace.
      o.seedGiven = true;
    }
    else if (a == "--assets") o.assets = path("directory");
    else if (a == "--save-dir") o.saveDir = path("directory");
    else if (a == "--input") o.input = path("file");
    else if (a == "--dump") o.dump = path("file");
    else if (a == "--screenshot") o.screenshot = path("file");
    else if (a == "--offline") o.offline = true;
    else if (a == "--record") o.record = path("file");
    else throw std::invalid_argument("unknown argument " + Quote(a));
  }
  return o;
}

namespace {
// The /proc link names the running binary even when it was started through PATH; argv0, taken from
// the working directory, serves only when the link cannot be read. A binary at /opt/game/capecity
// gives /opt/game/assets.
std::string DefaultAssets(const std::string& argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  return (exe.parent_path() / "assets").string();
}

// The string lookup comes first, so a scene named "3" wins over the one at index 3. The result is
// never null: a miss throws std::invalid_argument, which RunGame turns into status 2.
const BuildScene* PickScene(Engine& engine, const std::string& wanted) {
  SceneManager& sm = engine.scenes();
  if (wanted.empty()) {
    if (const BuildScene* b = sm.FindBuildScene(0)) return b;
    throw std::invalid_argument("the build list has no scene with index 0");
  }
  if (const BuildScene* b = sm.FindBuildScene(wanted)) return b;
  // Only pure digits count as an index. Without this test atoi would read "2b" as 2 and start a
  // scene nobody named.
  bool numeric = wanted.find_first_not_of("0123456789") == std::string::npos;
  if (numeric)
    if (const BuildScene* b = sm.FindBuildScene(std::atoi(wanted.c_str()))) return b;
  std::string names;
  for (auto& b : sm.buildList()) names += (names.empty() ? "" : ", ") + std::to_string(b.index) + " \"" + b.name + "\"";
  throw std::invalid_argument("--scene: no scene " + Quote(wanted) + " in the build list (" + names + ")");
}

// The text goes to `path`.tmp and a rename puts it in place, so the target keeps its old content
// while the writing goes on. The temporary file sits in the same directory because a rename cannot
// cross file systems.
void WriteFileAtomically(const std::string& path, const std::string& text) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw std::runtime_error("cannot write " + path + ": it is a directory");
  const std::string tmp = path + ".tmp";
  {
    // The stream has a block of its own so that its destructor has closed the file before the
    // rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << text;
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      throw std::runtime_error("cannot write " + path);
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    // Nothing half-written stays beside the target.
    const std::string why = ec.message();
    // The reason was copied out beforehand because remove puts its own result into the same `ec`.
    fs::remove(tmp, ec);
    throw std::runtime_error("cannot write " + path + ": " + why);
  }
}
}  // namespace

// The closures built here capture locals by reference, so they work only while this call runs.
// Returns taken before the end of the frame loop skip the recording, screenshot and dump.
int RunGame(const RunnerOptions& options, const std::string& argv0) {
  // Sound only where a person may be listening.
  AudioSystem::SetHeadless(options.headless);
  Engine engine;
  engine.MakeCurrent();
  engine.log().SetEcho(true);
  // Provisional: a seed in the --input file replaces it below unless --seed was given.
  engine.random().Seed(options.seed);
  AssetDatabase& assets = AssetDatabase::Current();
  try {
    assets.SetRoot(options.assets.empty() ? DefaultAssets(argv0) : options.assets);
    // Bad axis or layer-collision definitions in project.json stop the run before anything starts.
    Input::Current().ReloadAxes();
    LayerCollisionMatrix::FromProject(assets.project());
  } catch (const DataError& e) {
    std::cerr << "capecity: " << e.what() << "\n";
    return 1;
  }
  // A damaged store is kept aside under a name that says so and the game plays on a new one;
  // the notice over the first seconds of play names the kept file.
  std::string damagedNotice;
  try {
    const std::string dir = options.saveDir.empty() ? PrefsStore::DefaultDirectory() : options.saveDir;
    try {
      SavedValues::Current().Open(dir);
    } catch (const StoreError& e) {
      // Only damage is recovered from. Another kind of StoreError goes to the outer handler and
      // ends the run with status 1, and so does a failure of the second Open, since it is thrown
      // from inside this handler.
      if (e.kind() != StoreError::kDamaged) throw;
      const std::string kept = KeepDamagedStore((fs::path(dir) / "prefs.sqlite3").string());
      engine.log().Write(LogLevel::Error, std::string(e.what()) + "; it is kept, unchanged, as " + kept +
                                              ", and the game plays on a new store");
      SavedValues::Current().Open(dir);
      damagedNotice = "It is kept as " + kept + "; the game starts with a new one.";
    }
  } catch (const StoreError& e) {
    std::cerr << "capecity: " << e.what() << "\n"
              << "capecity: the store was left as it is; move it aside or pass --save-dir to start a new one\n";
    return 1;
  }
  InputScript script;
  const BuildScene* first = nullptr;
  try {
    if (!options.input.empty()) script = InputScript::Load(options.input);
    // A recording played back starts as it was recorded, unless the command line says otherwise.
    if (script.seed && !options.seedGiven) engine.random().Seed(*script.seed);
    // The command line's scene wins over the script's, and with both empty PickScene takes build
    // index 0. From here on `first` is not null.
    first = PickScene(engine, options.scene.empty() ? script.scene : options.scene);
  } catch (const DataError& e) {
    std::cerr << "capecity: " << e.what() << "\n";
    return 1;
  } catch (const std::invalid_argument& e) {
    std::cerr << "capecity: " << e.what() << "\n";
    return 2;
  }
  const bool windowed = !options.headless && HasDisplay();
  if (!options.headless && !windowed) engine.log().Write(LogLevel::Info, "no display: running headless");
  // Headless runs (tests, replays) only record the addresses the game asks to open.
  const bool openForReal = !options.headless && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
  // Left empty, it tells both closures below to log what the game asks for instead of starting a
  // program.
  std::optional<UrlOpener> opener;
  if (openForReal) opener.emplace();
  // The address is checked before the test for an opener, so a refused one gives the same warning
  // in a headless run as in a real one.
  engine.app().openUrl = [&opener](const std::string& url) {
    std::string why = UrlOpener::CheckAddress(url);
    if (why.empty() && !opener) {
      Log::Info("open address: " + url);
      return;
    }
    // True means only that the helper was started. If it fails later, Poll reports that at the
    // start of a later windowed frame.
    if (why.empty() && opener->Open(url, &why)) return;
    Log::Warning("could not open address " + url + ": " + why);
  };
  engine.app().openDocument = [&opener](const std::string& path) {
    std::string why;
    // Without an opener the path is logged as given; the check on the file is made in OpenFile.
    if (!opener) {
      Log::Info("open document: " + path);
      return;
    }
    if (!opener->OpenFile(path, &why)) Log::Warning("could not open document " + path + ": " + why);
  };
  if (options.offline) engine.app().internetReachability = 0;
  if (windowed)
    engine.app().setClipboard = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  QuitSave quitSave(engine);
  std::optional<RunRecorder> recorder;
  // The recording must name the seed the run really used, so this choice follows the same test as
  // the reseeding above. If the two drifted apart, a recording made during a playback would replay
  // from another seed.
  if (!options.record.empty())
    recorder.emplace(first->name, script.seed && !options.seedGiven ? *script.seed : options.seed, windowed);
  // A recording played back: each frame's state is compared with the recorded one; the first
  // that differs is reported once.
  bool replayDiffered = false;
  // `afterRun`: the state after the last frame, compared once the run had the recording's frames.
  auto compareTrace = [&](int frame, bool afterRun) {
    // A trace has one entry for the start of each frame and one for the end of the run: 3 frames
    // give 4 entries and `last` is 3. Entries 0 to 2 are compared as their frames start, entry 3
    // only with `afterRun` and only if exactly 3 frames ran. Without a trace `last` is -1 and both
    // tests return at once.
    const int last = script.trace.is_array() ? static_cast<int>(script.trace.size()) - 1 : -1;
    if (replayDiffered || (afterRun ? frame != last : frame >= last)) return;
    const std::string why = TraceDifference(script.trace[frame], FrameTrace(engine));
    if (why.empty()) return;
    replayDiffered = true;
    const std::string where = afterRun ? "after its last frame (" + std::to_string(frame) + ")" : "first at frame " + std::to_string(frame);
    engine.log().Write(LogLevel::Warning, script.file + ": the replay differs from the recording " + where + ": " + why);
  };
  if (!damagedNotice.empty()) ShowDamagedStoreNotice(engine, damagedNotice);
  int ran = 0;
  std::size_t next = 0;
  // Event kinds already reported as having no handler, so that a kind used in every frame gives
  // one warning.
  std::set<std::string> warned;
  // Scripted input applies inside its frame, before the engine systems see the devices.
  auto applyEvents = [&](int frame) {
    // Comparing and recording come before the events, because a frame's trace entry describes the
    // state those events have not touched yet.
    compareTrace(frame, false);
    if (recorder) recorder->FrameStart(engine, frame);
    // `next` only moves forward and the frame must match exactly, so the events have to be in
    // frame order. One whose frame has passed would hold back all those behind it.
    while (next < script.events.size() && script.events[next].frame == frame) {
      const InputEvent& ev = script.events[next++];
      if (recorder) recorder->ScriptEvent(ev);
      ReadContext ctx;
      ctx.file = script.file;
      ctx.pointer = ev.pointer;
      if (const InputEventHandler* h = FindInputEventHandler(ev.kind)) (*h)(engine, ev, ctx);
      else if (warned.insert(ev.kind).second)
        engine.log().Write(LogLevel::Warning, ev.kind + " events have no effect in this build (first at " + ev.pointer + ")");
    }
  };
  try {
    // Loading is inside the try so that an exception from it ends with status 1 as one from a
    // frame does; `ran` is then still 0.
    engine.scenes().LoadSceneNow(*first);
    if (windowed) {
      WindowOptions w;
      w.maxFrames = options.frames;
      w.atFrameStart = [&](int frame) {
        if (opener)
          for (const std::string& failure : opener->Poll()) Log::Warning(failure);
        applyEvents(frame);
        // At the start of frame 4 this gives 5, the number of frames run once that frame is done.
        ran = frame + 1;
      };
      w.holdOpen = [&quitSave] { return quitSave.HoldWindow(); };
      if (recorder) w.onEvent = [&](const SDL_Event& e) { recorder->WindowEvent(engine, e); };
      if (RunWindowed(engine, w) != 0) return 1;
    } else {
      // A recording's frames at their recorded times (beyond them, --dt).
      const std::vector<float>& times = script.frameTimes;
      // --frames wins, then the length of the recording, then 200. With 412 recorded times and
      // --frames 500, frames 412 to 499 use --dt.
      const int frames = options.frames >= 0 ? options.frames : !times.empty() ? static_cast<int>(times.size()) : 200;
      // `ran` is both the index of the running frame and the final count. The quit test stands
      // before each frame, so a quit asked for in frame 7 lets that frame finish and leaves `ran`
      // at 8.
      for (; ran < frames && !engine.app().quitRequested; ++ran)
        engine.Frame(ran < static_cast<int>(times.size()) ? times[ran] : options.dt, [&] { applyEvents(ran); });
    }
  } catch (const DataError& e) {
    std::cerr << "capecity: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "capecity: stopped at frame " << ran << ": " << e.what() << "\n";
    return 1;
  }

  if (const std::string late = script.UnappliedWarning(ran); !late.empty()) engine.log().Write(LogLevel::Warning, late);
  compareTrace(ran, true);
  // A launcher or a script must see that progress was not saved: the run still writes its
  // dump and screenshot, then ends with its own status.
  const bool allStored = quitSave.Store();

  if (recorder) {
    // Finish adds the closing trace entry, so ToJson has to come after it. The recorder's warnings
    // enter the log here, ahead of the dump that copies the log.
    recorder->Finish(engine, ran);
    for (const std::string& w : recorder->warnings()) engine.log().Write(LogLevel::Warning, options.record + ": " + w);
    try {
      WriteFileAtomically(options.record, recorder->ToJson().dump(1) + "\n");
    } catch (const std::exception& e) {
      std::cerr << "capecity: " << e.what() << "\n";
      return 1;
    }
  }

  // A failure to write the recording, screenshot or dump returns 1 at once, so it takes precedence
  // over kExitNotStored, which is decided last.
  if (!options.screenshot.empty()) {
    std::string why;
    if (!SaveScreenshot(options.screenshot, 960, 540, &why)) {
      std::cerr << "capecity: no screenshot: " << why << "\n";
      return 1;
    }
  }

  if (!options.dump.empty()) {
    const TimeState& t = engine.time();
    // What the store holds, and apart from it what the game wrote that could not be stored.
    Json prefs = Json::object(), pending = Json::object();
    // Read after quitSave.Store(), so the two objects show the outcome of the final save.
    for (auto& [k, v] : SavedValues::Current().Stored()) prefs[k] = v;
    for (auto& [k, v] : SavedValues::Current().pending()) pending[k] = v;
    // May be null; the dump then has a JSON null in place of the index and name.
    Scene* active = engine.scenes().activeScene();
    Json dump = {{"frames", ran},
                 {"time", t.time},
                 {"unscaledTime", t.unscaledTime},
                 {"timeScale", t.timeScale},
                 {"activeScene", active ? Json{{"index", active->buildIndex()}, {"name", active->name()}} : Json(nullptr)},
                 {"prefs", prefs},
                 {"pendingPrefs", pending},
                 {"log", engine.log().lines()},
                 {"objects", DumpObjects(engine)}};
    try {
      WriteFileAtomically(options.dump, dump.dump(1) + "\n");
    } catch (const std::exception& e) {
      std::cerr << "capecity: " << e.what() << "\n";
      return 1;
    }
  }
  if (!allStored) {
    std::cerr << "capecity: saved values were not stored (see the log above)\n";
    return kExitNotStored;
  }
  return 0;
}

int RunnerMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  RunnerOptions options;
  try {
    options = ParseRunnerArgs(args);
  } catch (const std::invalid_argument& e) {
    std::cerr << "capecity: " << e.what() << "\n" << RunnerUsage();
    return 2;
  }
  // Both early answers wait until the whole line has parsed, so --help beside an unknown flag
  // still ends with status 2. --help wins over --components.
  if (options.help) {
    std::cout << RunnerUsage();
    return 0;
  }
  if (options.components) {
    Engine engine;
    engine.MakeCurrent();
    std::cout << ComponentReference();
    return 0;
  }
  return RunGame(options, argc > 0 ? argv[0] : "capecity");
}

}  // namespace cape
