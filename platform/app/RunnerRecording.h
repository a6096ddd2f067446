#pragma once
// `capecity --record FILE.json`: what the player did in a run, written as the runner's own input
// file, so that `capecity --headless --input FILE.json` plays the run again.
//
//   {"recorded": {"window": true, "frames": 412},
//    "seed": 0, "scene": "Gameplay",
//    "frameTimes": [0.016, 0.017, ...],     seconds of each frame as the run had them
//    "events": [...],                       the input events (InputScript.h), frame by frame
//    "trace": [[n, x, y, z], ...]}          the state summary at the start of each frame and
//                                           after the last (FrameTrace)
//
// A window run records the devices as the window fed them to the game (keys, the mouse with
// its captured movement and wheel, touches with their finger ids, the device in use), the
// window's focus and size, the captured pointer and the desktop it started on. Events of
// --input are recorded as they apply. Game controllers are not recorded (a warning says so).
//
// Played back, a recording takes its seed and scene unless the command line names them, runs
// its frames with their recorded times, and compares each frame's summary with the recorded
// one: the first frame that differs is named in one warning.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Codecs.h"

union SDL_Event;

namespace cape {

class Engine;
struct InputEvent;

// The state at this point of a run, in brief: [active objects, sum of their world x, y, z].
Json FrameTrace(Engine& engine);
// "" when `replayed` matches `recorded` (the count exactly, the sums within float tolerance);
// otherwise what differs.
std::string TraceDifference(const Json& recorded, const Json& replayed);

class RunRecorder {
public:
  RunRecorder(std::string scene, std::uint64_t seed, bool windowed);

  // A window event, after the window and its devices handled it (WindowOptions::onEvent).
  void WindowEvent(Engine& engine, const SDL_Event& e);
  // Inside frame `frame`, at its start, before its scripted events apply: its time, the state
  // summary, and what the window changed before it (pointer, size; the desktop at frame 0).
  void FrameStart(Engine& engine, int frame);
  // An event of the --input file as it applies.
  void ScriptEvent(const InputEvent& ev);
  // After the last frame (`frames` run in all).
  void Finish(Engine& engine, int frames);

  Json ToJson() const;
  const std::vector<std::string>& warnings() const { return warnings_; }

private:
  void Add(Json event);
  int FingerId(std::int64_t device, std::int64_t finger, bool allocate);

  std::string scene_;
  std::uint64_t seed_;
  bool windowed_;
  int eventFrame_ = 0;  // the frame the window's events apply in
  int frames_ = 0;
  Json events_ = Json::array();
  std::vector<float> frameTimes_;
  Json trace_ = Json::array();
  bool captured_ = false;
  int screenW_ = 0, screenH_ = 0;
  struct Finger {
    std::int64_t device, finger;
    int id;
  };
  std::vector<Finger> fingers_;
  bool warnedPad_ = false;
  std::vector<std::string> warnings_;
};

}  // namespace cape
