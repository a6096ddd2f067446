// Recording a run (capecity --record) and playing it back (--input): the replay ends in the same
// dump, it uses the recorded seed, scene and frame times, a recording that no longer replays
// names the first frame that differs, bad recordings are refused with their place, and the
// window's events are written the way the window feeds them to the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/app/InputScript.h"
#include "platform/app/RunnerRecording.h"
#include "platform/app/Window.h"
#include "platform/data/Codecs.h"
#include "platform/input/Input.h"
#include "tests/support/SceneTestContext.h"

namespace cape {

bool FeedWindowEvent(Input& input, const SDL_Event& e);
void ResetWindowInput();

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string err;
};

class RecordReplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("cape-record-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(P(name)) << text; }
  Json Read(const std::string& name) const { return Json::parse(std::ifstream(P(name))); }
  // The runner with `args`, on a fresh save store of its own ("save-<n>").
  RunResult Runner(const std::string& args, bool headless = true) {
    const std::string save = P("save-" + std::to_string(++runs));
    std::string cmd = std::string(CAPE_RUNNER_PATH) + (headless ? " --headless" : "") + " --save-dir " + save + " " + args +
                      " 2>" + P("err.txt") + " >/dev/null";
    RunResult r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    std::ifstream in(P("err.txt"));
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
  }
  // The largest difference between the two dumps' object positions; -1 when the objects differ.
  static double PositionGap(const Json& a, const Json& b) {
    if (a["objects"].size() != b["objects"].size()) return -1;
    double gap = 0;
    for (std::size_t i = 0; i < a["objects"].size(); ++i) {
      const Json &oa = a["objects"][i], &ob = b["objects"][i];
      if (oa["path"] != ob["path"] || oa["active"] != ob["active"]) return -1;
      for (int k = 0; k < 3; ++k) gap = std::max(gap, std::fabs(oa["position"][k].get<double>() - ob["position"][k].get<double>()));
    }
    return gap;
  }
  fs::path dir;
  int runs = 0;
};

// What a player does in the training drills: a touch, a walk on the stick, a jump, the mouse.
constexpr const char* kPlay = R"({"events": [
  {"frame": 1, "touch": 0, "phase": "began", "x": 120, "y": 120},
  {"frame": 2, "touch": 0, "phase": "moved", "x": 150, "y": 190},
  {"frame": 20, "touch": 0, "phase": "ended", "x": 150, "y": 190},
  {"frame": 22, "axis": "Vertical", "value": 1, "engine": true},
  {"frame": 25, "button": "Jump", "state": "down"},
  {"frame": 26, "button": "Jump", "state": "up"},
  {"frame": 30, "mouse": "move", "x": 500, "y": 300},
  {"frame": 31, "mouse": "move", "x": 540, "y": 300},
  {"frame": 40, "axis": "Vertical", "value": 0, "engine": true}]})";

TEST_F(RecordReplayTest, ARecordedRunReplaysToTheSameDumpWithItsSeedSceneAndFrameTimes) {
  Write("play.json", kPlay);
  RunResult rec = Runner("--scene Training --frames 60 --dt 0.03 --seed 7 --input " + P("play.json") + " --record " + P("rec.json") +
                   " --dump " + P("recorded.json"));
  ASSERT_EQ(rec.status, 0) << rec.err;
  const Json r = Read("rec.json");
  EXPECT_EQ(r["seed"], 7);
  EXPECT_EQ(r["scene"], "Training");
  ASSERT_EQ(r["frameTimes"].size(), 60u);
  EXPECT_FLOAT_EQ(r["frameTimes"][59].get<float>(), 0.03f);
  EXPECT_EQ(r["events"].size(), 9u);
  EXPECT_EQ(r["trace"].size(), 61u);  // each frame's start and the end

  // Played back with nothing but the recording: the same scene, seed and frame times.
  RunResult play = Runner("--input " + P("rec.json") + " --dump " + P("replayed.json"));
  ASSERT_EQ(play.status, 0) << play.err;
  EXPECT_EQ(play.err.find("differs"), std::string::npos) << play.err;
  const Json a = Read("recorded.json"), b = Read("replayed.json");
  EXPECT_EQ(b["frames"], 60);
  EXPECT_EQ(b["activeScene"]["name"], "Training");
  EXPECT_NEAR(b["time"].get<double>(), a["time"].get<double>(), 1e-6);
  EXPECT_EQ(PositionGap(a, b), 0.0);
  // The walk happened (the recording carries the play, not an idle run).
  RunResult idle = Runner("--scene Training --frames 60 --dt 0.03 --seed 7 --dump " + P("idle.json"));
  ASSERT_EQ(idle.status, 0) << idle.err;
  EXPECT_GT(PositionGap(a, Read("idle.json")), 0.5);
}

TEST_F(RecordReplayTest, ARecordingThatNoLongerReplaysNamesTheFirstFrameThatDiffers) {
  Write("play.json", kPlay);
  ASSERT_EQ(Runner("--scene Training --frames 60 --input " + P("play.json") + " --record " + P("rec.json")).status, 0);
  // The walk forward starts 10 frames late: the recording's state is ahead from then on.
  Json r = Read("rec.json");
  for (Json& e : r["events"])
    if (e.contains("axis") && e["value"] == 1) e["frame"] = 32;
  Write("late.json", r.dump());
  RunResult play = Runner("--input " + P("late.json"));
  ASSERT_EQ(play.status, 0) << play.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(play.err, m, std::regex("late\\.json: the replay differs from the recording first at frame ([0-9]+)")))
      << play.err;
  const int frame = std::stoi(m[1]);
  EXPECT_GT(frame, 22);  // the event's own frame applies before the frame's systems run
  EXPECT_LE(frame, 26);
  EXPECT_EQ(play.err.find("differs", m.position(0) + m.length(0)), std::string::npos) << "reported once";
  // The command line's seed wins over the recording's.
  EXPECT_EQ(Runner("--input " + P("rec.json") + " --seed 3 --dump " + P("seeded.json")).status, 0);
}

// A window run: its frames take what they take, and the replay runs them at the recorded times.
TEST_F(RecordReplayTest, AWindowRunReplaysHeadlessAtItsRecordedFrameTimes) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  Write("play.json", kPlay);
  RunResult rec = Runner("--scene Training --frames 60 --input " + P("play.json") + " --record " + P("rec.json") + " --dump " +
                       P("recorded.json"),
                   false);
  ASSERT_EQ(rec.status, 0) << rec.err;
  const Json r = Read("rec.json");
  EXPECT_EQ(r["recorded"]["window"], true);
  bool varied = false;
  for (const Json& t : r["frameTimes"]) varied |= std::fabs(t.get<double>() - r["frameTimes"][0].get<double>()) > 1e-6;
  EXPECT_TRUE(varied) << "a window's frames are timed by the clock";
  bool desktop = false;
  for (const Json& e : r["events"]) desktop |= e.contains("desktop");
  EXPECT_TRUE(desktop);
  RunResult play = Runner("--input " + P("rec.json") + " --dump " + P("replayed.json"));
  ASSERT_EQ(play.status, 0) << play.err;
  EXPECT_EQ(play.err.find("differs"), std::string::npos) << play.err;
  const double gap = PositionGap(Read("recorded.json"), Read("replayed.json"));
  EXPECT_GE(gap, 0);
  EXPECT_LT(gap, 1e-3);
}

TEST_F(RecordReplayTest, BadRecordingsAreRefusedWithTheirPlace) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"negative frame time", R"({"frameTimes": [0.02, -1], "events": []})", "/frameTimes/1: expected seconds from 0 to 60"},
      {"seed of text", R"({"seed": "x", "events": []})", "/seed: expected a whole number"},
      {"short summary", R"({"trace": [[1, 2, 3]], "events": []})", "/trace/0: expected [active objects, x, y, z]"},
      {"screen of one number", R"({"events": [{"frame": 0, "screen": [5]}]})", "/events/0/screen: expected [width, height]"},
      {"unknown device", R"({"events": [{"frame": 0, "device": "wheel"}]})", "/events/0/device: \"wheel\" is not one of"},
      {"focus of text", R"({"events": [{"frame": 0, "focus": "yes"}]})", "/events/0/focus: expected true or false"},
      {"mouse delta without y", R"({"events": [{"frame": 0, "mouse": "delta", "x": 3}]})", "/events/0/y: missing"},
      {"unknown top-level key", R"({"seeds": 3, "events": []})", "/seeds: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.json", c.text);
    RunResult r = Runner("--scene Training --frames 2 --input " + P("bad.json"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The recorder reads the window's events as the window's devices do: the same events fed to
// the game directly and through a recording played back leave the input in the same state.
TEST(RunRecorderTest, WindowEventsReplayToTheInputTheWindowMade) {
  auto key = [](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  };
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  SDL_Event move{}, press{}, wheel{}, pad{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 300;
  move.motion.y = 100;
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.x = 310;
  press.button.y = 120;
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  // Frame by frame: what the window polled before each frame.
  const std::vector<std::vector<SDL_Event>> frames = {
      {key(SDL_KEYDOWN, SDLK_w), move, finger(SDL_FINGERDOWN, 40, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 41, 0.75f, 0.5f)},
      {key(SDL_KEYDOWN, SDLK_w, 1), press, wheel, finger(SDL_FINGERMOTION, 41, 0.8f, 0.4f), finger(SDL_FINGERUP, 40, 0.25f, 0.5f)},
      {key(SDL_KEYUP, SDLK_w), key(SDL_KEYDOWN, SDLK_F13)},
      {},
  };
  struct Reading {
    bool w, right;
    Vec2 mouse, scroll;
    std::vector<std::pair<int, Vec2>> touches;
    InputDevice device;
    bool operator==(const Reading&) const = default;
  };
  auto read = [] {
    Reading r{Input::GetKey("W"), Input::GetMouseButton(1), Input::mousePosition(), Input::mouseScrollDelta(), {}, Input::Current().lastDevice()};
    for (const Touch& t : Input::touches()) r.touches.push_back({t.fingerId, t.position});
    return r;
  };

  std::vector<Reading> direct;
  RunRecorder recorder("Test", 0, true);
  {
    test::SceneTestContext world;
    ResetWindowInput();
    for (std::size_t f = 0; f < frames.size(); ++f) {
      for (const SDL_Event& e : frames[f]) {
        FeedWindowEvent(Input::Current(), e);
        recorder.WindowEvent(world.engine, e);
      }
      world.engine.Frame(0.02f, [&] { recorder.FrameStart(world.engine, static_cast<int>(f)); });
      direct.push_back(read());
    }
    // A game controller is left out of the recording, with a warning.
    recorder.WindowEvent(world.engine, pad);
    recorder.Finish(world.engine, static_cast<int>(frames.size()));
    ResetWindowInput();
  }
  ASSERT_EQ(recorder.warnings().size(), 1u);
  EXPECT_NE(recorder.warnings()[0].find("game controller"), std::string::npos);
  const Json rec = recorder.ToJson();
  EXPECT_EQ(rec["recorded"]["frames"], 4);

  // Played back through the runner's event handlers.
  const std::string file = (fs::temp_directory_path() / ("cape-recorder-" + std::to_string(::getpid()) + ".json")).string();
  std::ofstream(file) << rec.dump();
  test::SceneTestContext world;
  const InputScript script = InputScript::Load(file);
  fs::remove(file);
  std::vector<Reading> replayed;
  std::size_t next = 0;
  for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
    world.engine.Frame(0.02f, [&] {
      while (next < script.events.size() && script.events[next].frame == f) {
        const InputEvent& ev = script.events[next++];
        ReadContext ctx;
        ctx.file = file;
        (*FindInputEventHandler(ev.kind))(world.engine, ev, ctx);
      }
    });
    replayed.push_back(read());
  }
  ASSERT_EQ(replayed.size(), direct.size());
  for (std::size_t f = 0; f < direct.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(replayed[f].w, direct[f].w);
    EXPECT_EQ(replayed[f].right, direct[f].right);
    EXPECT_EQ(replayed[f].mouse, direct[f].mouse);
    EXPECT_EQ(replayed[f].scroll, direct[f].scroll);
    EXPECT_EQ(replayed[f].touches, direct[f].touches);
    EXPECT_EQ(replayed[f].device, direct[f].device);
  }
  // The play was there to replay: keys, the mouse and two fingers.
  EXPECT_TRUE(direct[0].w);
  EXPECT_EQ(direct[0].touches.size(), 2u);
  EXPECT_TRUE(direct[1].right);
  EXPECT_FALSE(direct[2].w);
}

}  // namespace
}  // namespace cape
