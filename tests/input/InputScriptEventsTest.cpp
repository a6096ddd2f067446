// The runner's input events applied through their registered handlers, frame by frame as the
// runner does: touches and clicks reach on-screen controls, bad events fail at their place.
#include <gtest/gtest.h>

#include "platform/app/InputScript.h"
#include "platform/input/Input.h"
#include "platform/input/TouchButton.h"
#include "platform/ui/Button.h"
#include "tests/input/InputTestKit.h"
#include "tests/support/TempAssets.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

// Each test scripts events against two on-screen buttons and then looks at what game code would
// have read. Run fills jumpSeen and fireSeen with one string per frame, so the index in either
// list is the frame number.
class InputScriptEvents : public ::testing::Test {
protected:
  void SetUp() override {
    GameObject* canvas = test::MakeCanvas(world);
    jump = test::MakeBox(world, canvas, "Jump", 800, 100);
    jump->AddComponent<TouchButton>()->buttonName = "Jump";
    // Play and the larger Cover share the centre 480, 400. Cover is made last and takes raycasts,
    // so a pointer there meets Cover first, while a click by path still has to reach Play.
    play = test::MakeBox(world, canvas, "Play", 480, 400);
    play->AddComponent<TouchButton>()->buttonName = "Fire1";
    button = play->AddComponent<Button>();
    button->onClick.AddListener([this] { clickedAtFrame.push_back(frame); });
    // Covers Play: a click by path lands on Play all the same.
    test::MakeBox(world, canvas, "Cover", 480, 400, 300)->GetComponent<Image>()->raycastTarget = true;
    // This reader keeps its default button, "Jump". Its object also has no place under the canvas,
    // which the bad-event test uses as a path that is not a UI object.
    jumpReader = world.SpawnWith<test::VirtualButtonReader>("JumpReader");
    fireReader = world.SpawnWith<test::VirtualButtonReader>("FireReader");
    fireReader->button = "Fire1";
  }

  // Loads the events and runs `frames` frames the way the runner does.
  void Run(const std::string& events, int frames) {
    // Wrapping the array under "events" gives each event a pointer such as /events/0, which the
    // error tests compare with.
    const std::string path = assets.Write("input.json", "{\"events\": " + events + "}");
    const InputScript script = InputScript::Load(path);
    // The cursor only moves forward and stops at the first event of another frame, so the script
    // must hold its events in frame order. The mixed test lists frames 0, 1, 2, 0, 0, 1, 1 and
    // still expects the later entries to apply.
    std::size_t next = 0;
    // The counter is a member because the click listener from SetUp records it.
    for (frame = 0; frame < frames; ++frame) {
      // As the runner does: the frame's events at its start, before the systems' FrameBegin.
      world.engine.Frame(world.dt, [&] {
        while (next < script.events.size() && script.events[next].frame == frame) {
          const InputEvent& ev = script.events[next++];
          // The handler gets the file and the event's own pointer, so an error in a field can name
          // its place, as in /events/0/key.
          ReadContext ctx;
          ctx.file = script.file;
          ctx.pointer = ev.pointer;
          const InputEventHandler* h = FindInputEventHandler(ev.kind);
          // A failed ASSERT returns from the lambda alone: the rest of this frame's events wait
          // and the outer loop goes on.
          ASSERT_NE(h, nullptr) << ev.kind;
          (*h)(world.engine, ev, ctx);
        }
      });
      // Last empties the reader, so each entry holds this frame's samples and nothing older.
      jumpSeen.push_back(Last(jumpReader));
      fireSeen.push_back(Last(fireReader));
    }
  }
  // What Update read this frame: "D" down, "H" held, "U" up.
  static std::string Last(test::VirtualButtonReader* r) {
    // Fixed and late samples are skipped. A frame that presses gives "DH", since a button going
    // down is also held, and one with no update sample gives an empty string.
    std::string s;
    for (auto& sample : r->Take())
      if (std::string(sample.phase) == "update") s = std::string(sample.down ? "D" : "") + (sample.held ? "H" : "") + (sample.up ? "U" : "");
    return s;
  }
  // The DataError a script raises, or an empty one.
  DataError ErrorOf(const std::string& events) {
    // A handler's exception passes out through the engine's frame and Run. Three frames are enough
    // to reach the cases' events, which sit at frames 0 and 1.
    try {
      Run(events, 3);
    } catch (const DataError& e) {
      return e;
    }
    return DataError("", "", "no error");
  }

  test::TempAssets assets;
  test::SceneTestContext world;
  GameObject* jump = nullptr;
  GameObject* play = nullptr;
  Button* button = nullptr;
  test::VirtualButtonReader* jumpReader = nullptr;
  test::VirtualButtonReader* fireReader = nullptr;
  int frame = 0;
  std::vector<int> clickedAtFrame;
  std::vector<std::string> jumpSeen, fireSeen;
};

// Frame 3 has no event and still reads "H": the touch holds the button until its "ended" in frame
// 4, which reads "U" and no longer "H".
TEST_F(InputScriptEvents, ATouchHoldsAnOnScreenButton) {
  Run(R"([{"frame": 1, "touch": 0, "phase": "began", "x": 800, "y": 100},
          {"frame": 2, "touch": 0, "phase": "moved", "x": 805, "y": 100},
          {"frame": 4, "touch": 0, "phase": "ended", "x": 805, "y": 100}])",
      6);
  EXPECT_EQ(jumpSeen, (std::vector<std::string>{"", "DH", "H", "H", "U", ""}));
  EXPECT_EQ(Input::touchCount(), 0);
}

// One event makes two steps: the press in frame 1 and, with nothing scripted there, the release
// and the click in frame 2.
TEST_F(InputScriptEvents, AClickPressesForOneFrameThenClicks) {
  Run(R"([{"frame": 1, "click": "/Canvas/Play"}])", 4);
  EXPECT_EQ(fireSeen, (std::vector<std::string>{"", "DH", "U", ""}));
  EXPECT_EQ(clickedAtFrame, (std::vector<int>{2}));
  EXPECT_FALSE(button->isPressed());
}

TEST_F(InputScriptEvents, MouseKeyButtonAndAxisEvents) {
  Run(R"([{"frame": 0, "mouse": "move", "x": 470, "y": 395},
          {"frame": 1, "mouse": "down"},
          {"frame": 2, "mouse": "up"},
          {"frame": 0, "key": "C", "state": "down"},
          {"frame": 0, "button": "Jump", "state": "down", "layer": 2},
          {"frame": 1, "axis": "Vertical", "value": 0.5, "engine": true},
          {"frame": 1, "axis": "UpDown", "value": -1}])",
      4);
  // The mouse lands on the cover, which has no handlers: nothing under it is pressed.
  EXPECT_TRUE(clickedAtFrame.empty());
  // No event releases C, so it is still held after four frames.
  EXPECT_TRUE(Input::GetKey("C"));
  EXPECT_TRUE(VirtualInput::Layer(2).GetButton("Jump"));
  EXPECT_FALSE(VirtualInput::Layer(1).GetButton("Jump"));
  // "engine": true sends the value to the engine's own axis. Without it the value goes to virtual
  // input, on layer 1 when no layer is named.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.5f);
  EXPECT_FLOAT_EQ(VirtualInput::Layer(1).GetAxis("UpDown"), -1);
}

// Each case pairs one event with the pointer of the faulty field and a part of the message. The
// number 1 is refused for "engine": only a JSON boolean will do.
TEST_F(InputScriptEvents, BadEventsFailAtTheirPlace) {
  struct Case {
    const char* events;
    const char* where;
    const char* says;
  } cases[] = {
      {R"([{"frame": 0, "key": "Spce", "state": "down"}])", "/events/0/key", "unknown key \"Spce\""},
      {R"([{"frame": 1, "click": "/Canvas/Nope"}])", "/events/0/click", "no object at path \"/Canvas/Nope\" at frame 1"},
      {R"([{"frame": 0, "click": "/JumpReader"}])", "/events/0/click", "not a UI object"},
      {R"([{"frame": 0, "axis": "Sideways", "value": 1, "engine": true}])", "/events/0/axis", "no engine axis \"Sideways\""},
      {R"([{"frame": 0, "axis": "Vertical", "value": 1, "engine": 1}])", "/events/0/engine", "expected true or false"},
  };
  for (const Case& c : cases) {
    const DataError e = ErrorOf(c.events);
    EXPECT_EQ(e.where(), c.where) << c.events << ": " << e.what();
    EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
  }
}

// The button index of a mouse event, applied straight through its handler.
TEST_F(InputScriptEvents, AMouseEventNamesAButtonFromZeroToTwo) {
  // There is no Run here, so the test looks up the handler and builds the context and events by
  // hand.
  const InputEventHandler* h = FindInputEventHandler("mouse");
  ASSERT_NE(h, nullptr);
  ReadContext ctx;
  ctx.file = "input.json";
  ctx.pointer = "/events/0";
  InputEvent right{0, "mouse", Json::parse(R"({"frame": 0, "mouse": "down", "button": 1, "x": 480, "y": 400})"), "/events/0"};
  (*h)(world.engine, right, ctx);
  // The down flag lasts one frame, so it is read from inside the step that takes in the press.
  EXPECT_TRUE(test::StepReading(world, [] { return Input::GetMouseButtonDown(1); }));
  EXPECT_EQ(Input::mousePosition(), Vec2(480, 400));

  InputEvent bad{0, "mouse", Json::parse(R"({"frame": 0, "mouse": "down", "button": 5})"), "/events/0"};
  try {
    (*h)(world.engine, bad, ctx);
    // Reaching this line means the handler took button 5 without throwing.
    ADD_FAILURE() << "no error";
  } catch (const DataError& e) {
    EXPECT_EQ(e.where(), "/events/0/button");
    EXPECT_NE(e.message().find("a mouse button is 0"), std::string::npos) << e.what();
  }
}

// A hidden target is treated more mildly than a missing one: the path resolves, so the script goes
// on and leaves a log line where an unknown path would throw.
TEST_F(InputScriptEvents, AClickOnAHiddenObjectIsLoggedAndDoesNothing) {
  play->SetActive(false);
  Run(R"([{"frame": 0, "click": "/Canvas/Play"}])", 2);
  EXPECT_TRUE(clickedAtFrame.empty());
  const auto& lines = world.engine.log().lines();
  // This must stop the test when the log is empty, because back() on an empty container is
  // undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("\"/Canvas/Play\" does nothing"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace cape
