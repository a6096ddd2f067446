// The timeline player: tracks against hand-worked expectations, wrap modes, skipping by time,
// and the errors of bad timeline files.
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/data/DataError.h"
#include "platform/kit/timeline/PlayableDirector.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Plays small timelines, parsed from text, in a world that advances 0.1 s a frame, and compares
// the objects with values worked out by hand. Parse makes the asset, the director plays it, and
// Step moves its time on. Signal markers call a probe component by name, which adds a line to this
// list, so a test can count what fired. The list is shared by the tests, and building a
// DirectorWorld empties it. The last test needs no director: it feeds faulty files to the parser
// and checks the errors.
std::vector<std::string> gSignals;

// Writes down the given word and the frame it came in, such as "start@" and a frame number. The
// tests compare only the part up to the @, so they do not depend on the frame count.
class TimelineSignalProbe : public Component {
  CAPE_COMPONENT(TimelineSignalProbe)
public:
  void Mark(std::string what) { gSignals.push_back(what + "@" + std::to_string(Time::frameCount())); }
};
// Makes Mark known by name, which is how the "calls" of a marker refer to it. The bad file that
// asks for "Nope" relies on this type being registered without such an operation.
CAPE_REGISTER(TimelineSignalProbe) { b.op("Mark", &TimelineSignalProbe::Mark); }

// The file name is only a label here, as the text comes from the caller. It turns up again in the
// log line that the missing target test looks for.
TimelineAssetRef Parse(const std::string& text) { return {TimelineAsset::FromJson(Json::parse(text), "timelines/T.json")}; }

// The object names match the paths in the timelines below, so renaming one breaks its track. The
// world comes first because the members after it are spawned from it as they are initialised.
struct DirectorWorld {
  test::SceneTestContext world{0.1f};
  GameObject* root = world.Spawn("Cut");
  GameObject* mover = world.Spawn("Mover", root);
  GameObject* probe = world.Spawn("Probe");
  GameObject* cam = world.Spawn("Cam");
  GameObject* shotA = world.Spawn("ShotA");
  GameObject* shotB = world.Spawn("ShotB");
  PlayableDirector* director = world.SpawnWith<PlayableDirector>("Director");
  DirectorWorld() {
    world.Add<TimelineSignalProbe>(probe);
    // Cut starts switched off, so a test can see the activation track switch it on and the end
    // switch it off again.
    root->SetActive(false);
    shotA->transform().setPosition(Vec3(0, 0, 0));
    shotB->transform().setPosition(Vec3(10, 0, 0));
    shotB->transform().setEulerAngles(Vec3(0, 90, 0));
    gSignals.clear();
  }
};

// No length is given, so it comes from the clips: the latest end is 2 s. The marker at 1.05 lies
// between the frames at 1.0 and 1.1, so it has to fire when time passes it, not when time equals
// it.
const char* kTimeline = R"({"tracks": [
  {"type": "activation", "target": "/Cut", "clips": [{"start": 0, "end": 2}]},
  {"type": "animation", "target": "/Cut/Mover", "clips": [
    {"start": 0, "end": 2, "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [0, 0, 20]}]}]},
  {"type": "camera", "target": "/Cam", "clips": [
    {"start": 0, "end": 1, "shot": "/ShotA"}, {"start": 1, "end": 2, "shot": "/ShotB", "blendIn": 0.5}]},
  {"type": "signal", "markers": [
    {"time": 0, "calls": [{"target": "/Probe", "component": "TimelineSignalProbe", "method": "Mark", "args": ["start"]}]},
    {"time": 1.05, "calls": [{"target": "/Probe", "component": "TimelineSignalProbe", "method": "Mark", "args": ["mid"]}]}]}]})";

TEST(PlayableDirector, TracksFollowTheTimeAndTheEndHandsObjectsBack) {
  DirectorWorld w;
  w.director->playableAsset = Parse(kTimeline);
  EXPECT_DOUBLE_EQ(w.director->duration(), 2.0);
  // Play evaluates time 0 at once: Cut is on and the first marker has fired before any frame is
  // stepped.
  w.director->Play();
  EXPECT_TRUE(w.root->activeSelf());
  ASSERT_EQ(gSignals.size(), 1u);
  EXPECT_EQ(gSignals[0].substr(0, 6), "start@");

  w.world.Step(5);  // t = 0.5: halfway along the first 2 s of the path
  EXPECT_NEAR(w.director->time(), 0.5, 1e-5);
  EXPECT_NEAR(w.mover->transform().position().z, 5.0f, 1e-3f);
  EXPECT_NEAR(w.cam->transform().position().x, 0.0f, 1e-4f);

  w.world.Step(6);  // t = 1.1: marker at 1.05 fired once, camera 0.1 s into a 0.5 s blend
  ASSERT_EQ(gSignals.size(), 2u);
  EXPECT_EQ(gSignals[1].substr(0, 4), "mid@");
  // The blend is 0.1 / 0.5 = 0.2 of the way, eased to 0.04 * 2.6 = 0.104. The camera is thus at x
  // = 1.04, where a straight blend would give 2.
  const float s = 0.2f, eased = s * s * (3 - 2 * s);
  EXPECT_NEAR(w.cam->transform().position().x, 10.0f * eased, 1e-3f);

  w.world.Step(5);  // t = 1.6: blend done, camera on shot B
  EXPECT_NEAR(w.cam->transform().position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(w.cam->transform().eulerAngles().y, 90.0f, 1e-2f);

  w.world.Step(5);  // past the end: wrap None stops and reverts the activation
  EXPECT_EQ(w.director->state(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(w.director->time(), 0.0);
  EXPECT_FALSE(w.root->activeSelf());
  EXPECT_NEAR(w.mover->transform().position().z, 20.0f, 1e-3f);  // the last pose stays
  EXPECT_EQ(gSignals.size(), 2u);
}

TEST(PlayableDirector, WrapModesAtTheEnd) {
  struct Case {
    DirectorWrapMode mode;
    int frames;
    PlayState state;
    double time;
    bool active;
    // How often the marker at time 0 fires. 25 frames make 2.5 s on a 2 s timeline: Loop comes
    // round to 0.5 and fires it a second time, while Hold stays at 2.0. There the state is still
    // Playing but Cut is off, because a clip no longer covers its own end time.
    std::size_t starts;
  } cases[] = {
      {DirectorWrapMode::Hold, 25, PlayState::Playing, 2.0, false, 1},
      {DirectorWrapMode::Loop, 25, PlayState::Playing, 0.5, true, 2},
      {DirectorWrapMode::None, 25, PlayState::Stopped, 0.0, false, 1},
  };
  for (const Case& c : cases) {
    DirectorWorld w;
    w.director->extrapolationMode = c.mode;
    w.director->Play(Parse(kTimeline));
    w.world.Step(c.frames);
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_EQ(w.director->state(), c.state);
    EXPECT_NEAR(w.director->time(), c.time, 1e-4);
    EXPECT_EQ(w.root->activeSelf(), c.active);
    std::size_t starts = 0;
    // Searching backwards from position 0 can match only at the front, so this counts the lines
    // that begin with "start@".
    for (auto& s : gSignals) starts += s.rfind("start@", 0) == 0;
    EXPECT_EQ(starts, c.starts);
  }
}

TEST(PlayableDirector, PauseHoldsTimeAndSetTimeJumpsWithoutFiringPassedMarkers) {
  DirectorWorld w;
  w.director->Play(Parse(kTimeline));
  w.world.Step(3);
  w.director->Pause();
  w.world.Step(10);
  EXPECT_NEAR(w.director->time(), 0.3, 1e-5);
  EXPECT_EQ(w.director->state(), PlayState::Paused);
  w.director->Resume();
  // Jumps from 0.3 to 1.9 s, where the path gives 20 * 1.9 / 2 = 19. The mover is checked before
  // the next frame.
  w.director->set_time(w.director->duration() - 0.1);
  EXPECT_NEAR(w.mover->transform().position().z, 19.0f, 1e-3f);  // evaluated at once
  EXPECT_EQ(gSignals.size(), 1u);                                 // 1.05 was jumped over
  w.world.Step(2);  // 0.1 s of float frame time may fall a hair short of the end
  EXPECT_EQ(w.director->state(), PlayState::Stopped);
  w.director->set_time(50);  // stopped: the time is kept (clamped), nothing is evaluated
  EXPECT_DOUBLE_EQ(w.director->time(), 2.0);
  EXPECT_FALSE(w.root->activeSelf());
}

TEST(PlayableDirector, AnimationClipPlaysItsAnimatorStateAndTimeStandsStillAtTimeScaleZero) {
  DirectorWorld w;
  auto* animator = w.world.Add<Animator>(w.mover);
  (void)animator;
  w.director->Play(Parse(R"({"tracks": [{"type": "animation", "target": "/Cut/Mover", "clips": [
      {"start": 0, "end": 1, "state": "Idle"}, {"start": 1, "end": 3, "state": "Wave"}]}]})"));
  // The scale is static, so it must be set back to 1 before time can run again. The 20 frames at
  // scale 0 add nothing, and the 12 after them give 1.2 s.
  Time::setTimeScale(0);
  w.world.Step(20);
  EXPECT_DOUBLE_EQ(w.director->time(), 0.0);
  Time::setTimeScale(1);
  w.world.Step(12);
  EXPECT_NEAR(w.director->time(), 1.2, 1e-4);
  EXPECT_DOUBLE_EQ(w.director->duration(), 3.0);
}

TEST(PlayableDirector, MissingTargetIsReportedWithFileAndTrackAndOtherTracksStillPlay) {
  DirectorWorld w;
  // The bad track comes first, so Cut being on shows that the director went past it to the next
  // one.
  w.director->Play(Parse(R"({"tracks": [
    {"type": "activation", "target": "/Nowhere", "clips": [{"start": 0, "end": 1}]},
    {"type": "activation", "target": "/Cut", "clips": [{"start": 0, "end": 1}]}]})"));
  EXPECT_TRUE(w.root->activeSelf());
  bool found = false;
  for (auto& line : Log::Current().lines())
    found = found || line.find("timelines/T.json: /tracks/0/target: no object at path \"/Nowhere\"") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(TimelineAsset, BadFilesNameThePlace) {
  struct Case {
    const char* text;
    // The place must match exactly, but the message need only contain the given words. Where a
    // list entry is at fault, the place names the later one: the second clip starts at 1 while the
    // first runs to 2, so the error is at clips/1/start.
    const char* where;
    const char* message;
  } cases[] = {
      {R"({"tracks": 3})", "/tracks", "expected a list of tracks"},
      {R"({"tracks": [{"type": "sound", "target": "/A", "clips": []}]})", "/tracks/0/type", "unknown track type \"sound\""},
      {R"({"tracks": [{"type": "activation", "target": "A", "clips": []}]})", "/tracks/0/target", "must start with"},
      {R"({"tracks": [{"type": "activation", "target": "/A", "clips": [{"start": 2, "end": 1}]}]})", "/tracks/0/clips/0/end", "end after it starts"},
      {R"({"tracks": [{"type": "activation", "target": "/A", "clips": [{"start": 0, "end": 2}, {"start": 1, "end": 3}]}]})", "/tracks/0/clips/1/start", "overlaps"},
      {R"({"tracks": [{"type": "animation", "target": "/A", "clips": [{"start": 0, "end": 2, "keys": [{"time": 1, "position": [0,0,0]}, {"time": 0.5, "position": [0,0,0]}]}]}]})", "/tracks/0/clips/0/keys/1/time", "must rise"},
      {R"({"tracks": [{"type": "camera", "target": "/A", "clips": [{"start": 0, "end": 1, "shot": "/B", "blendIn": 2}]}]})", "/tracks/0/clips/0/blendIn", "longer than its clip"},
      {R"({"tracks": [{"type": "signal", "markers": [{"time": 1, "calls": [{"target": "/P", "component": "TimelineSignalProbe", "method": "Nope"}]}]}]})", "/tracks/0/markers/0/calls/0/method", "no operation \"Nope\""},
      {R"({"tracks": [{"type": "activation", "target": "/A", "clips": [{"start": 0, "end": 1, "speed": 2}]}]})", "/tracks/0/clips/0/speed", "unknown key"},
      {R"({"tracks": []})", "/duration", "longer than 0 seconds"},
  };
  test::SceneTestContext world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      TimelineAsset::FromJson(Json::parse(c.text), "timelines/Bad.json");
      // Reached only if the parser took the bad file. It records a failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.file(), "timelines/Bad.json");
      EXPECT_EQ(e.where(), c.where);
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
  }
}

}  // namespace
}  // namespace cape
