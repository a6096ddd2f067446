// The runner's command line is a contract: its words and their checks.
#include <gtest/gtest.h>

#include "platform/app/InputScript.h"
#include "platform/app/Runner.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

TEST(RunnerArgsTest, ReadsEveryWord) {
  RunnerOptions o = ParseRunnerArgs({"--headless", "--scene", "MainMenu", "--frames", "120", "--dt", "0.02", "--seed", "9",
                                     "--assets", "a", "--save-dir", "s", "--input", "i.json", "--dump", "d.json",
                                     "--screenshot", "shot.png"});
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
  RunnerOptions d = ParseRunnerArgs({});
  EXPECT_FALSE(d.headless);
  EXPECT_FLOAT_EQ(d.dt, 0.05f);
  EXPECT_TRUE(d.scene.empty());
  EXPECT_FALSE(d.components);
  EXPECT_TRUE(ParseRunnerArgs({"--components"}).components);
}

TEST(RunnerArgsTest, RefusesBadArgumentsWithOneMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number from 0 to 100000000, got \"ten\""},
      {{"--frames", "-1"}, "--frames expects a whole number from 0 to 100000000, got \"-1\""},
      {{"--dt", "0"}, "--dt expects seconds per frame, more than 0 and at most 1, got \"0\""},
      {{"--dt", "0.05s"}, "--dt expects seconds per frame, more than 0 and at most 1, got \"0.05s\""},
      {{"--seed", "1e3"}, "--seed expects a whole number from 0 to 9223372036854775807, got \"1e3\""},
      {{"--scene", ""}, "--scene needs a scene name or build index"},
      {{"--fast"}, "unknown argument \"--fast\""},
  };
  for (auto& c : cases) {
    try {
      ParseRunnerArgs(c.args);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(RunnerInputTest, BadEventsNameTheirPlace) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"events": [{"button": "Jump", "state": "down"}]})", "/events/0/frame: missing"},
      {R"({"events": [{"frame": 1, "button": "Jump", "state": "pressed"}]})", "/events/0/state: \"pressed\" is not one of down, up"},
      {R"({"events": [{"frame": 1, "jump": true}]})", "/events/0: an event needs one of button, axis, key, touch, mouse, click, call"},
      {R"({"events": [{"frame": 2, "axis": "Horizontal", "value": "left"}]})", "/events/0/value: expected a number, found the string \"left\""},
      {R"({"events": [{"frame": 2, "touch": 0, "phase": "began", "x": 1}]})", "/events/0/y: missing"},
      {R"({"events": [{"frame": 2, "button": "Jump", "state": "down", "layer": 3}]})", "/events/0/layer: the virtual input layer is 1 or 2"},
      {R"({"events": [{"frame": 2, "call": "/X", "component": "Nope", "method": "Go"}]})", "/events/0/component: unknown component type \"Nope\""},
      {R"({"events": [{"frame": 2, "click": "/X", "extra": 1}]})", "/events/0/extra: unknown key \"extra\" of a click event"},
      {R"({"evnts": []})", "/: expected {\"events\": [...]}"},
  };
  for (auto& c : cases) {
    test::TempAssets dir;
    const std::string file = dir.Write("input.json", c.text);
    try {
      InputScript::Load(file);
      ADD_FAILURE() << c.text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), file + ": " + c.expected);
    }
  }
  test::TempAssets dir;
  auto script = InputScript::Load(dir.Write("ok.json", R"({"events": [{"frame": 5, "key": "C", "state": "down"},
      {"frame": 1, "mouse": "move", "x": 10, "y": 20}, {"frame": 1, "click": "/Canvas/Play"},
      {"frame": 6, "mouse": "down", "button": 1, "x": 5, "y": 5}]})"));
  ASSERT_EQ(script.events.size(), 4u);
  EXPECT_EQ(script.events[3].kind, "mouse");
  // Sorted by frame, keeping the file's order within a frame.
  EXPECT_EQ(script.events[0].kind, "mouse");
  EXPECT_EQ(script.events[1].kind, "click");
  EXPECT_EQ(script.events[2].pointer, "/events/0");
}

}  // namespace
}  // namespace cape
