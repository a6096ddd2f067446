/*
 * Gathers what went into a run and writes it in the form the runner reads back as input.
 * FrameStart stores each frame's time and state summary, while WindowEvent translates SDL events
 * and passes them to Add, which stamps them with eventFrame_. Scripted events keep the frame they
 * came with. Finish adds the closing summary and must come before ToJson, which puts all events in
 * frame order. FrameTrace and TraceDifference also serve playback, where RunGame compares fresh
 * summaries with the recorded ones.
 */
#include "platform/app/RunnerRecording.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/app/InputScript.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace cape {

// The engine key name of an SDL keycode (platform/input/WindowInput.cpp).
const char* SdlKeyName(int keycode);

// Sums keep an entry at four values however many objects are live. Two active objects at (1, 0, 0)
// and (2, 5, 0) give [2, 3, 5, 0].
Json FrameTrace(Engine& engine) {
  long long active = 0;
  double x = 0, y = 0, z = 0;
  engine.ForEachLiveObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    const Vec3 p = o.transform().position();
    ++active;
    x += p.x;
    y += p.y;
    z += p.z;
  });
  return Json::array({active, x, y, z});
}

// The count is compared first, because sums over different numbers of objects would say little.
// Entries of another size are answered with a message before anything is indexed.
std::string TraceDifference(const Json& recorded, const Json& replayed) {
  if (recorded.size() != 4 || replayed.size() != 4) return "no summary to compare";
  std::ostringstream why;
  if (recorded[0].get<long long>() != replayed[0].get<long long>()) {
    why << recorded[0].get<long long>() << " active objects recorded, " << replayed[0].get<long long>() << " replayed";
    return why.str();
  }
  // The empty first name lines the axes up with positions 1 to 3 of an entry, where 0 is the
  // count.
  static const char* const kAxis[] = {"", "x", "y", "z"};
  for (int i = 1; i < 4; ++i) {
    const double a = recorded[i].get<double>(), b = replayed[i].get<double>();
    // The fixed part covers sums near zero and the relative part grows with large ones: a recorded
    // sum of 2000 may differ by 0.001 + 0.002 = 0.003.
    if (std::fabs(a - b) > 1e-3 + 1e-6 * std::fabs(a)) {
      why << "the active objects' " << kAxis[i] << " positions add up to " << a << " recorded, " << b << " replayed";
      return why.str();
    }
  }
  return "";
}

RunRecorder::RunRecorder(std::string scene, std::uint64_t seed, bool windowed)
    : scene_(std::move(scene)), seed_(seed), windowed_(windowed) {}

void RunRecorder::Add(Json event) {
  event["frame"] = eventFrame_;
  events_.push_back(std::move(event));
}

// Gives a device and finger pair the lowest number not in use: with 0 and 1 down and 0 lifted, the
// next finger gets 0 again. An unknown pair gives -1 unless `allocate` is set.
int RunRecorder::FingerId(std::int64_t device, std::int64_t finger, bool allocate) {
  for (const Finger& f : fingers_)
    if (f.device == device && f.finger == finger) return f.id;
  if (!allocate) return -1;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
  fingers_.push_back({device, finger, id});
  return id;
}

// The same reading of the window's events as the devices' (platform/input/WindowInput.cpp),
// written as the runner's events.
void RunRecorder::WindowEvent(Engine& engine, const SDL_Event& e) {
  Input* in = engine.GetSystem<Input>();
  if (!in) return;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        Add({{"focus", e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED}});
        // Touches held across a focus change are forgotten, so the next motion of such a finger is
        // written as a new "began".
        fingers_.clear();
      }
      // The last size written is shared with FrameStart, so a change gives one event whichever of
      // the two sees it first.
      if (in->screenWidth() != screenW_ || in->screenHeight() != screenH_) {
        screenW_ = in->screenWidth();
        screenH_ = in->screenHeight();
        Add({{"screen", {screenW_, screenH_}}});
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key is one down and one up; the system's repeats are left out.
      if (e.key.repeat) break;
      if (e.type == SDL_KEYDOWN) Add({{"device", "keyboardMouse"}});
      if (const char* name = SdlKeyName(e.key.keysym.sym)) Add({{"key", name}, {"state", e.type == SDL_KEYDOWN ? "down" : "up"}});
      break;
    }
    case SDL_MOUSEMOTION: {
      // SDL can also report a touch as a mouse event with this id. The finger events already
      // record it, so it would appear twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (SDL_GetRelativeMouseMode()) {
        // xrel and yrel are a distance, but WindowPointToScreen maps a point. Subtracting the
        // mapped origin removes any offset: if y mapped to 720 - y, a move of 5 would give 715 -
        // 720 = -5.
        const Vec2 origin = WindowPointToScreen(0, 0);
        const Vec2 moved = WindowPointToScreen(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)) - origin;
        Add({{"mouse", "delta"}, {"x", moved.x}, {"y", moved.y}});
        Add({{"device", "keyboardMouse"}});
        break;
      }
      const Vec2 p = WindowPointToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      Add({{"mouse", "move"}, {"x", p.x}, {"y", p.y}});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // Recorded buttons are 0 left, 1 right, 2 middle, whereas SDL counts the middle one before
      // the right.
      int button = -1;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: button = 0; break;
        case SDL_BUTTON_RIGHT: button = 1; break;
        case SDL_BUTTON_MIDDLE: button = 2; break;
        default: break;  // the side buttons press nothing the game reads
      }
      if (button < 0) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) Add({{"device", "keyboardMouse"}});
      const Vec2 p = WindowPointToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      Add({{"mouse", e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up"}, {"button", button}, {"x", p.x}, {"y", p.y}});
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // SDL reports opposite signs when the direction is flipped, so a y of 1 is written as -1.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Add({{"mouse", "scroll"}, {"x", static_cast<float>(e.wheel.x) * flip}, {"y", static_cast<float>(e.wheel.y) * flip}});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives touches as fractions of the window with y downwards, while the recording has
      // pixels with y upwards. At 1280 by 720, (0.25, 0.25) becomes (320, 540).
      const float x = e.tfinger.x * static_cast<float>(in->screenWidth());
      const float y = (1.0f - e.tfinger.y) * static_cast<float>(in->screenHeight());
      const bool began = e.type == SDL_FINGERDOWN;
      if (began) Add({{"device", "touch"}});
      int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, began);
      const char* phase = began ? "began" : e.type == SDL_FINGERUP ? "ended" : "moved";
      // A motion of an unknown finger starts a new touch, but a lift has nothing to end and is
      // dropped.
      if (id < 0) {
        if (e.type == SDL_FINGERUP) break;
        id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, true);
        phase = "began";
      }
      Add({{"touch", id}, {"phase", phase}, {"x", x}, {"y", y}});
      if (e.type == SDL_FINGERUP)
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }), fingers_.end());
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!warnedPad_) {
        warnedPad_ = true;
        warnings_.push_back("the recording leaves out the game controller (first used at frame " + std::to_string(eventFrame_) +
                            "): it will not replay what the controller did");
      }
      break;
    default: break;
  }
}

// Must run once per frame, in order, as entry i of the times and of the trace belongs to frame i.
void RunRecorder::FrameStart(Engine& engine, int frame) {
  eventFrame_ = frame;
  frameTimes_.push_back(engine.time().unscaledDeltaTime);
  trace_.push_back(FrameTrace(engine));
  // Only a window run writes these. The desktop goes to the very front because window events from
  // before frame 0 carry that frame number too.
  if (Input* in = engine.GetSystem<Input>(); in && windowed_) {
    // The desktop was set as the window opened, before any of its events.
    if (frame == 0)
      events_.insert(events_.begin(), Json{{"frame", 0}, {"desktop", in->desktop()}, {"touchScreen", SDL_GetNumTouchDevices() > 0}});
    if (in->screenWidth() != screenW_ || in->screenHeight() != screenH_) {
      screenW_ = in->screenWidth();
      screenH_ = in->screenHeight();
      Add({{"screen", {screenW_, screenH_}}});
    }
    // Frame 0 writes the pointer state even when it equals the initial false, so a replay starts
    // from a stated one.
    if (in->pointerCaptured() != captured_ || frame == 0) {
      captured_ = in->pointerCaptured();
      Add({{"pointer", captured_ ? "captured" : "free"}});
    }
  }
  // The window's events polled from here on belong to the next frame.
  eventFrame_ = frame + 1;
}

// Does not go through Add: FrameStart has already moved eventFrame_ on, so an event of frame 5
// would be stamped 6.
void RunRecorder::ScriptEvent(const InputEvent& ev) {
  Json e = ev.data;
  e["frame"] = ev.frame;
  events_.push_back(std::move(e));
}

// This leaves the trace one entry longer than the frame times, 413 for 412 frames, and playback
// counts on that.
void RunRecorder::Finish(Engine& engine, int frames) {
  frames_ = frames;
  trace_.push_back(FrameTrace(engine));
}

Json RunRecorder::ToJson() const {
  // A copy is sorted, so the recorder itself stays unchanged.
  Json events = events_;
  // The events in frame order (a frame's own in the order they happened).
  std::stable_sort(events.begin(), events.end(), [](const Json& a, const Json& b) { return a["frame"].get<int>() < b["frame"].get<int>(); });
  Json times = Json::array();
  for (float t : frameTimes_) times.push_back(t);
  return Json{{"recorded", {{"window", windowed_}, {"frames", frames_}}},
              {"seed", seed_},
              {"scene", scene_},
              {"frameTimes", times},
              {"events", events},
              {"trace", trace_}};
}

}  // namespace cape
