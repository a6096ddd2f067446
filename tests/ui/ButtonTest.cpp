// Buttons: onClick bound in scene data and added by code, pressed by a touch on the screen.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/support/TempAssets.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

// Checks what pressing a Button runs, in which order, and what stops it. Each test writes a
// project and a scene to a temporary folder, loads the scene into its own engine, then presses
// through queued touches or by invoking the registered operation. Calls bound in the scene's JSON
// land in a counter component, which adds to its total and appends to this list. Listeners added
// in code append to the same list, so it shows the order across both kinds.
std::vector<std::string> gClicks;

// The target of the calls bound in the test scene.
class UiClickCounter : public Component {
  CAPE_COMPONENT(UiClickCounter)
public:
  int total = 0;
  void Add(int n) {
    total += n;
    // The total alone can't show order, since 2 then 5 and 5 then 2 both give 7; the entry keeps
    // the sequence.
    gClicks.push_back("data " + std::to_string(n));
  }
};
// The strings registered here are what scene data refers to: the onClick entries below reach the
// method through "Add", so renaming it means changing the JSON too.
CAPE_REGISTER(UiClickCounter) {
  b.field("total", &UiClickCounter::total);
  b.op("Add", &UiClickCounter::Add);
}

// Play sits under Menu so that Menu's CanvasGroup can switch it off from above. Menu stretches
// over the whole canvas, so Play's position counts from the canvas's lower left corner.
const char* kMenuScene = R"({"objects": [
  {"name": "Counter", "components": [{"type": "UiClickCounter"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Menu", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                                    {"type": "CanvasGroup"}], "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 80], "anchoredPosition": [480, 270]}},
        {"type": "Image", "fields": {"color": [0.2, 0.4, 1.0], "sprite": "rounded"}},
        {"type": "Button", "fields": {"onClick": [
          {"target": "/Counter", "component": "UiClickCounter", "method": "Add", "args": [2]},
          {"target": "/Counter", "component": "UiClickCounter", "method": "Add", "args": [5]}]}}
      ]}
    ]}
  ]}
]})";

class UiButton : public ::testing::Test {
protected:
  void SetUp() override {
    // The list is global and would otherwise carry entries over from the test before.
    gClicks.clear();
    assets.WriteProject({"Menu"});
    assets.Write("scenes/Menu.json", kMenuScene);
    // The project and scene files have to exist before the scene is looked up and loaded from this
    // folder.
    world.UseAssets(assets.dir);
    world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene("Menu"));
    play = world.engine.FindObject("/Canvas/Menu/Play");
    // A fatal failure in SetUp keeps the test body from running with null pointers.
    ASSERT_NE(play, nullptr);
    button = play->GetComponent<Button>();
    counter = world.engine.FindObject("/Counter")->GetComponent<UiClickCounter>();
  }
  void Tap(Vec2 at, int finger = 0) {
    Input::Current().QueueTouch(finger, TouchPhase::Began, at);
    world.Step();
    // Read between the two frames, because the release in the second one ends the press. Each tap
    // overwrites the value.
    pressedDuringTap = button->isPressed();
    Input::Current().QueueTouch(finger, TouchPhase::Ended, at);
    world.Step();
  }

  // Declared before the world, so it is destroyed after it and the folder outlasts the engine that
  // reads from it.
  test::TempAssets assets;
  test::SceneTestContext world;
  GameObject* play = nullptr;
  Button* button = nullptr;
  UiClickCounter* counter = nullptr;
  bool pressedDuringTap = false;
};

TEST_F(UiButton, ATapRunsTheDataCallsThenTheCodeListeners) {
  button->onClick.AddListener([] { gClicks.push_back("code"); });
  // 20 right of and 10 above Play's position (480, 270), well inside its 200 by 80 box.
  Tap({500, 280});
  EXPECT_TRUE(pressedDuringTap);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(counter->total, 7);
  EXPECT_EQ(gClicks, (std::vector<std::string>{"data 2", "data 5", "code"}));

  // Clearing the code listeners leaves the data calls.
  gClicks.clear();
  button->onClick.RemoveAllListeners();
  Tap({500, 280});
  EXPECT_EQ(gClicks, (std::vector<std::string>{"data 2", "data 5"}));
}

TEST_F(UiButton, NothingHappensOffTheButtonOrWhileItIsNotInteractable) {
  Tap({300, 280});  // beside it
  EXPECT_EQ(counter->total, 0);

  button->interactable = false;
  Tap({500, 280});
  EXPECT_FALSE(pressedDuringTap);
  EXPECT_EQ(counter->total, 0);

  button->interactable = true;
  // The button's own flag is true again here, so only the group above it can be blocking the tap.
  world.engine.FindObject("/Canvas/Menu")->GetComponent<CanvasGroup>()->interactable = false;
  Tap({500, 280});
  EXPECT_EQ(counter->total, 0);
  EXPECT_FALSE(button->IsInteractable());
}

TEST_F(UiButton, TheDataFieldsAreReadAndPressIsCallableByName) {
  auto* img = play->GetComponent<Image>();
  EXPECT_EQ(img->sprite, "rounded");
  EXPECT_FLOAT_EQ(img->color.g, 0.4f);
  const OpInfo* press = button->type().FindOp("Press");
  ASSERT_NE(press, nullptr);
  // No touch and no frame is involved: the bound calls have run by the time invoke returns, giving
  // 2 + 5 = 7.
  press->invoke(*button, {});
  EXPECT_EQ(counter->total, 7);
}

// A button whose onClick presses itself (or a second button that presses the first) loads;
// a tap runs each list once, reports the cycle once, and the game goes on.
TEST(UiButtonCycle, AnOnClickThatPressesItsOwnButtonRunsOnceAndIsReported) {
  gClicks.clear();
  test::TempAssets assets;
  assets.WriteProject({"Menu"});
  assets.Write("scenes/Menu.json", R"({"objects": [
    {"name": "Counter", "components": [{"type": "UiClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Loop", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 80], "anchoredPosition": [480, 270]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [
          {"target": "/Counter", "component": "UiClickCounter", "method": "Add", "args": [1]},
          {"target": "/Canvas/Loop", "component": "Button", "method": "Press"},
          {"target": "/Canvas/Other", "component": "Button", "method": "Press"}]}}]},
      {"name": "Other", "components": [{"type": "RectTransform"}, {"type": "Button", "fields": {"onClick": [
          {"target": "/Counter", "component": "UiClickCounter", "method": "Add", "args": [10]},
          {"target": "/Canvas/Loop", "component": "Button", "method": "Press"}]}}]}
    ]}
  ]})");
  test::SceneTestContext world;
  world.UseAssets(assets.dir);
  world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene("Menu"));
  // The second tap shows that the lists can run again once the first has finished, and that the
  // cycle isn't reported anew.
  for (int tap = 0; tap < 2; ++tap) {
    Input::Current().QueueTouch(0, TouchPhase::Began, Vec2(480, 270));
    world.Step();
    Input::Current().QueueTouch(0, TouchPhase::Ended, Vec2(480, 270));
    world.Step();
  }
  // Per tap, Loop adds 1, its press of itself is refused, then Other adds 10 and its press of Loop
  // is refused too: 11 a tap, 22 for two.
  EXPECT_EQ(world.engine.FindObject("/Counter")->GetComponent<UiClickCounter>()->total, 22) << "each list once per tap";
  int reports = 0;
  for (const std::string& line : world.engine.log().lines())
    reports += line.find("a callback list was invoked again while it ran (a cycle of calls: /Counter UiClickCounter.Add, /Canvas/Loop Button.Press") != std::string::npos;
  EXPECT_EQ(reports, 1) << "said once";
}

}  // namespace
}  // namespace cape
