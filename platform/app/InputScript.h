#pragma once
// The runner's timed input: {"events": [...]}, each event applied at the start of its frame.
// The shapes are a contract with scripts outside the code (see the README).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/Codecs.h"

namespace cape {

struct InputEvent {
  int frame = 0;
  std::string kind;     // button, axis, key, touch, mouse, click, call
  Json data;            // the event as written
  std::string pointer;  // its place in the file ("/events/3")
};

struct InputScript {
  std::string file;
  std::vector<InputEvent> events;  // in frame order (stable)
  // What a recording (capecity --record) adds, all optional: the seed and the starting scene of
  // the recorded run, the seconds of each of its frames, and the state summary at the start of
  // each frame and after the last (see platform/app/RunnerRecording.h).
  std::optional<std::uint64_t> seed;
  std::string scene;
  std::vector<float> frameTimes;
  Json trace;  // null when the file has none
  // Reads and checks every event's shape and the names of virtual buttons and axes; throws
  // DataError naming the file and the place.
  static InputScript Load(const std::string& path);
  // One line naming the events that a run of `framesRun` frames never reached, or "" when
  // every event applied.
  std::string UnappliedWarning(int framesRun) const;
};

// The names that button and axis events may use on the virtual layers: the names registered
// here (what the game's on-screen controls press and its components read) and the engine axes
// of the current engine's project (each of which is also a button). Engine-axis events
// ("engine": true) are checked against the project's axes alone, when they apply.
void RegisterVirtualInputNames(const std::string& kind, std::initializer_list<const char*> names);

// How an event kind takes effect. The input and UI layers register theirs; `ctx` names the
// event's place for error messages.
using InputEventHandler = std::function<void(Engine&, const InputEvent&, ReadContext& ctx)>;
void RegisterInputEventHandler(const std::string& kind, InputEventHandler handler);
const InputEventHandler* FindInputEventHandler(const std::string& kind);

}  // namespace cape
