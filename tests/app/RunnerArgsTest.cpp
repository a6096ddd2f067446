// The runner's command line is a contract: its words and their checks.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/app/InputScript.h"
#include "platform/app/Runner.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Checks what a run is told from outside: the words of its command line and the JSON events it
// plays. Valid words must land in the options, and valid scripts must load as events sorted by
// frame. Bad input must end in an exception whose text names the argument or the event's place,
// and those texts are compared literally, so rewording one in the parser means changing it here
// too. Scripts go through real files written into a temporary folder, because the loader takes a
// path and puts it in front of its messages. No engine is started: parsing, loading and the
// warning about events left over are called directly.
TEST(RunnerArgsTest, ReadsEveryWord) {
  RunnerOptions o = ParseRunnerArgs({"--headless", "--scene", "MainMenu", "--frames", "120", "--dt", "0.02", "--seed", "9",
                                     "--assets", "a", "--save-dir", "s", "--input", "i.json", "--dump", "d.json",
                                     "--screenshot", "shot.png", "--record", "r.json"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "MainMenu");
  EXPECT_EQ(o.frames, 120);
  EXPECT_FLOAT_EQ(o.dt, 0.02f);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.assets, "a");
  EXPECT_EQ(o.saveDir, "s");
  EXPECT_EQ(o.input, "i.json");
  EXPECT_EQ(o.dump, "d.json");
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.record, "r.json");
  // Kept apart from the seed's value, so that a seed typed on the command line can be told from
  // the default one.
  EXPECT_TRUE(o.seedGiven);
  // An empty command line is valid and leaves the defaults, among them a frame time of 0.05
  // seconds.
  RunnerOptions d = ParseRunnerArgs({});
  EXPECT_FALSE(d.seedGiven);  // a recording's seed may apply
  EXPECT_TRUE(d.record.empty());
  EXPECT_FALSE(d.headless);
  EXPECT_FLOAT_EQ(d.dt, 0.05f);
  EXPECT_TRUE(d.scene.empty());
  EXPECT_FALSE(d.components);
  // A switch without a value: it is accepted as the last word, where --frames would be refused for
  // lacking one.
  EXPECT_TRUE(ParseRunnerArgs({"--components"}).components);
}

// Each command line must make the parser throw std::invalid_argument with exactly the expected
// text. Long values are cut in the message: 100 nines are quoted as the first 80, followed by the
// full length in bytes.
TEST(RunnerArgsTest, RefusesBadArgumentsWithOneMessage) {
  struct Case {
    std::vector<std::string> args;
    // The whole message, not a part of it: it is compared for equality.
    std::string message;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number from 0 to 100000000, got \"ten\""},
      {{"--frames", "-1"}, "--frames expects a whole number from 0 to 100000000, got \"-1\""},
      {{"--dt", "0"}, "--dt expects seconds per frame, more than 0 (at least 0.000001) and at most 1, got \"0\""},
      {{"--dt", "0.05s"}, "--dt expects seconds per frame, more than 0 (at least 0.000001) and at most 1, got \"0.05s\""},
      // Above 0 as a double, 0 as the float the clock keeps: time would stand still.
      {{"--dt", "1e-300"}, "--dt expects seconds per frame, more than 0 (at least 0.000001) and at most 1, got \"1e-300\""},
      {{"--dt", "0.0000009"}, "--dt expects seconds per frame, more than 0 (at least 0.000001) and at most 1, got \"0.0000009\""},
      // A long bad value is quoted by its start.
      {{"--frames", std::string(100, '9')}, "--frames expects a whole number from 0 to 100000000, got \"" + std::string(80, '9') + "... (100 bytes)\""},
      {{std::string(200, '-')}, "unknown argument \"" + std::string(80, '-') + "... (200 bytes)\""},
      {{"--seed", "1e3"}, "--seed expects a whole number from 0 to 9223372036854775807, got \"1e3\""},
      {{"--scene", ""}, "--scene needs a scene name or build index"},
      {{"--fast"}, "unknown argument \"--fast\""},
      // An empty folder or file name would quietly fall back to a default (the real save store).
      {{"--save-dir", ""}, "--save-dir needs a directory"},
      {{"--assets", ""}, "--assets needs a directory"},
      {{"--input", ""}, "--input needs a file"},
      {{"--dump", ""}, "--dump needs a file"},
      {{"--screenshot", ""}, "--screenshot needs a file"},
      {{"--record", ""}, "--record needs a file"},
  };
  for (auto& c : cases) {
    try {
      ParseRunnerArgs(c.args);
      // Reached only when the parser accepted the bad words. The failure doesn't stop the loop, so
      // the remaining cases still run, and the message tells which case it was.
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Loading a bad script must throw a DataError that starts with the file's path, then the JSON
// pointer of the faulty value and the reason. The second half loads a good script and checks the
// order of its events.
TEST(RunnerInputTest, BadEventsNameTheirPlace) {
  struct Case {
    const char* text;
    // Only the start of the message after the path and the two characters ": ". The comparison
    // cuts the real message to that length; a message shorter than that stays whole and fails as
    // unequal.
    const char* expected;
  } cases[] = {
      {R"({"events": [{"button": "Jump", "state": "down"}]})", "/events/0/frame: missing"},
      {R"({"events": [{"frame": 1, "button": "Jump", "state": "pressed"}]})", "/events/0/state: \"pressed\" is not one of down, up"},
      {R"({"events": [{"frame": 1, "jump": true}]})", "/events/0: an event needs one of button, axis, key, touch, mouse, click, call"},
      {R"({"events": [{"frame": 2, "axis": "Horizontal", "value": "left"}]})", "/events/0/value: expected a number, found the string \"left\""},
      // Beyond any stick or mouse the value only breaks the camera's arithmetic.
      {R"({"events": [{"frame": 2, "axis": "Horizontal", "value": 1e308}]})", "/events/0/value: must lie between -10000 and 10000, found 1e+308"},
      {R"({"events": [{"frame": 2, "touch": 0, "phase": "began", "x": 1, "y": -1e300}]})",
       "/events/0/y: must lie between -1000000 and 1000000, found -1e+300"},
      {R"({"events": [{"frame": 2, "touch": 0, "phase": "began", "x": 1}]})", "/events/0/y: missing"},
      {R"({"events": [{"frame": 2, "button": "Jump", "state": "down", "layer": 3}]})", "/events/0/layer: the virtual input layer is 1 or 2"},
      {R"({"events": [{"frame": 2, "call": "/X", "component": "Nope", "method": "Go"}]})", "/events/0/component: unknown component type \"Nope\""},
      {R"({"events": [{"frame": 2, "click": "/X", "extra": 1}]})", "/events/0/extra: unknown key \"extra\" of a click event"},
      {R"({"evnts": []})", "/: expected {\"events\": [...]}"},
      // A misspelt name would press nothing and the run would go on as if it had.
      {R"({"events": [{"frame": 1, "button": "Jmup", "state": "down"}]})", "/events/0/button: unknown virtual button \"Jmup\""},
      {R"({"events": [{"frame": 1, "axis": "Horizontl", "value": 1, "layer": 2}]})", "/events/0/axis: unknown virtual axis \"Horizontl\""},
      // A mouse position is both coordinates or neither.
      {R"({"events": [{"frame": 1, "mouse": "down", "x": 5}]})", "/events/0/y: missing (a mouse position has both x and y)"},
      {R"({"events": [{"frame": 1, "mouse": "up", "button": 1, "y": 5}]})", "/events/0/x: missing (a mouse position has both x and y)"},
  };
  for (auto& c : cases) {
    test::TempAssets dir;
    const std::string file = dir.Write("input.json", c.text);
    try {
      // The result is dropped, since only the exception matters here.
      InputScript::Load(file);
      ADD_FAILURE() << c.text;
    } catch (const DataError& e) {
      // Name errors go on to list the known names.
      EXPECT_EQ(std::string(e.what()).substr(0, file.size() + 2 + std::strlen(c.expected)), file + ": " + c.expected);
    }
  }
  test::TempAssets dir;
  auto script = InputScript::Load(dir.Write("ok.json", R"({"events": [{"frame": 5, "key": "C", "state": "down"},
      {"frame": 1, "mouse": "move", "x": 10, "y": 20}, {"frame": 1, "click": "/Canvas/Play"},
      {"frame": 6, "mouse": "down", "button": 1, "x": 5, "y": 5}]})"));
  // Stops the test on a wrong count, as the checks below index up to the fourth event.
  ASSERT_EQ(script.events.size(), 4u);
  // The file lists frames 5, 1, 1 and 6; sorted, its entries come out as 1, 2, 0, 3, so the mouse
  // press of frame 6 stays last.
  EXPECT_EQ(script.events[3].kind, "mouse");
  // Sorted by frame, keeping the file's order within a frame.
  EXPECT_EQ(script.events[0].kind, "mouse");
  EXPECT_EQ(script.events[1].kind, "click");
  // Sorting moved the key event from first to third, but its pointer still gives its place in the
  // file, so messages lead back to the right entry.
  EXPECT_EQ(script.events[2].pointer, "/events/0");
}

// A misspelt button is answered with the known names, and names from both virtual layers load
// without complaint.
TEST(RunnerInputTest, NamesTheButtonsAndAxesItKnows) {
  test::TempAssets dir;
  const std::string file = dir.Write("input.json", R"({"events": [{"frame": 0, "button": "Jmup", "state": "down"}]})");
  try {
    InputScript::Load(file);
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    const std::string message = e.what();
    // A sample of the list, looked up anywhere in the message, so the order of the names is free.
    for (const char* known : {"Jump", "Fire1", "VehicleInteraction", "Sprint"}) EXPECT_NE(message.find(known), std::string::npos) << message;
  }
  // Every name the game reads on a virtual layer is accepted.
  auto script = InputScript::Load(dir.Write("ok.json", R"({"events": [
      {"frame": 0, "button": "VehicleInteraction", "state": "down"}, {"frame": 0, "button": "Fire3", "state": "down"},
      {"frame": 0, "axis": "Camera X", "value": 1, "layer": 2}, {"frame": 0, "axis": "HorizontalJoystick", "value": 1, "layer": 2},
      {"frame": 0, "axis": "Mouse ScrollWheel", "value": 1}, {"frame": 0, "axis": "UpDown", "value": -1}]})"));
  // A refused name would already have thrown out of the load and failed the test; the count shows
  // that no event was dropped silently.
  EXPECT_EQ(script.events.size(), 6u);
}

// Frames count from 0, so a run of n frames applies the events of frames 0 to n - 1. The warning
// counts the rest and names the earliest of them by its place in the file, not by its sorted
// position.
TEST(RunnerInputTest, WarnsOfEventsTheRunEndedBefore) {
  test::TempAssets dir;
  auto script = InputScript::Load(dir.Write("input.json", R"({"events": [{"frame": 12, "click": "/B"},
      {"frame": 1, "click": "/A"}, {"frame": 30, "click": "/C"}]})"));
  // Ten frames ran: the event of frame 1 applied, the other two never did.
  EXPECT_EQ(script.UnappliedWarning(10),
            script.file + ": 2 events were not applied: the run ended after 10 frames, before /events/0 at frame 12");
  // Thirteen frames end with frame 12, so that event is applied and only the one at frame 30 is
  // left; the wording turns singular.
  EXPECT_EQ(script.UnappliedWarning(13), script.file + ": 1 event was not applied: the run ended after 13 frames, before /events/2 at frame 30");
  // The edge on the other side: the last of 31 frames is frame 30, so nothing is left to warn
  // about.
  EXPECT_EQ(script.UnappliedWarning(31), "");
}

}  // namespace
}  // namespace cape
