// Engine input: keys, mouse and touches frame by frame, and the engine axes (smoothing,
// sources, overrides, and their definitions in project.json).
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "tests/input/InputTestKit.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Each row continues from the state the row before it left behind, so the rows cannot be reordered
// or removed freely.
TEST(InputDevices, KeysReadDownHeldAndUpFrameByFrame) {
  test::SceneTestContext world;
  Input& in = Input::Current();
  struct Frame {
    std::vector<bool> queue;  // presses (true) and releases queued before the frame
    bool held, down, up;
  } frames[] = {
      {{true}, true, true, false},
      {{}, true, false, false},
      {{false}, false, false, true},
      {{}, false, false, false},
      // Pressed and released before one frame: held for that frame, released in the next.
      {{true, false}, true, true, false},
      {{}, false, false, true},
      {{}, false, false, false},
  };
  int i = 0;
  for (const Frame& f : frames) {
    // QueueKey returns true for a key name it knows. Several changes may be queued before one
    // frame.
    for (bool down : f.queue) ASSERT_TRUE(in.QueueKey("Space", down));
    // The reading is taken inside the frame, because the down and up edges are already gone once
    // Step returns.
    const auto [held, down, up] = test::StepReading(
        world, [] { return std::tuple{Input::GetKey("Space"), Input::GetKeyDown("Space"), Input::GetKeyUp("Space")}; });
    EXPECT_EQ(held, f.held) << "frame " << i;
    EXPECT_EQ(down, f.down) << "frame " << i;
    EXPECT_EQ(up, f.up) << "frame " << i;
    ++i;
  }
  // The edges are gone once their frame is over.
  in.QueueKey("Space", true);
  world.Step();
  EXPECT_TRUE(Input::GetKey("Space"));
  EXPECT_FALSE(Input::GetKeyDown("Space"));
  // A misspelt name is refused with false when queued and reads as not held; neither call throws.
  EXPECT_FALSE(in.QueueKey("Spacebar", true));
  EXPECT_FALSE(Input::GetKey("Spacebar"));
  // F12 has an index like other keys, even though the player's bindings refuse it.
  EXPECT_GE(KeyIndex("F12"), 0);
  EXPECT_GE(KeyIndex("LeftShift"), 0);
  // Names are case sensitive, and -1 is the index of an unknown name.
  EXPECT_EQ(KeyIndex("leftshift"), -1);
}

// Feeds finger events and compares the whole touch list after each frame. Fingers stay in the
// order they began, a finger without events turns Stationary, and an ended or canceled one is
// listed for one last frame.
TEST(InputDevices, TouchesBeginMoveEndAndLeaveTheList) {
  test::SceneTestContext world;
  Input& in = Input::Current();
  using P = TouchPhase;
  struct Ev {
    int id;
    P phase;
    Vec2 at;
  };
  struct Frame {
    std::vector<Ev> events;
    // The full list expected after the frame, each entry as finger id, position, movement since
    // the last frame, and phase.
    std::vector<Touch> expect;
  } frames[] = {
      {{{3, P::Began, {100, 100}}}, {{3, {100, 100}, {0, 0}, P::Began}}},
      {{}, {{3, {100, 100}, {0, 0}, P::Stationary}}},
      {{{3, P::Moved, {110, 90}}}, {{3, {110, 90}, {10, -10}, P::Moved}}},
      {{{5, P::Began, {400, 400}}, {3, P::Moved, {115, 90}}, {3, P::Moved, {120, 90}}},
       {{3, {120, 90}, {10, 0}, P::Moved}, {5, {400, 400}, {0, 0}, P::Began}}},
      {{{3, P::Ended, {120, 90}}}, {{3, {120, 90}, {0, 0}, P::Ended}, {5, {400, 400}, {0, 0}, P::Stationary}}},
      {{}, {{5, {400, 400}, {0, 0}, P::Stationary}}},
      // Begun and ended before one frame: it begins in that frame and ends in the next.
      {{{8, P::Began, {10, 10}}, {8, P::Ended, {12, 10}}},
       {{5, {400, 400}, {0, 0}, P::Stationary}, {8, {10, 10}, {0, 0}, P::Began}}},
      {{}, {{5, {400, 400}, {0, 0}, P::Stationary}, {8, {12, 10}, {2, 0}, P::Ended}}},
      {{{5, P::Canceled, {400, 400}}}, {{5, {400, 400}, {0, 0}, P::Canceled}}},
      {{}, {}},
  };
  int i = 0;
  for (const Frame& f : frames) {
    // Moves of one finger queued for the same frame merge into one. Finger 3 goes from 110 to 115
    // to 120 and reports a single Moved with a delta of 10.
    for (const Ev& e : f.events) in.QueueTouch(e.id, e.phase, e.at);
    world.Step();
    // An ASSERT, because the loop below indexes the touches up to the expected count and GetTouch
    // throws past the end.
    ASSERT_EQ(Input::touchCount(), static_cast<int>(f.expect.size())) << "frame " << i;
    for (std::size_t k = 0; k < f.expect.size(); ++k) {
      const Touch& t = Input::GetTouch(static_cast<int>(k));
      EXPECT_EQ(t.fingerId, f.expect[k].fingerId) << "frame " << i << " touch " << k;
      EXPECT_EQ(t.phase, f.expect[k].phase) << "frame " << i << " touch " << k;
      EXPECT_EQ(t.position, f.expect[k].position) << "frame " << i << " touch " << k;
      // A postponed end still carries its movement: finger 8 begins at (10, 10), ends at (12, 10),
      // and reports (2, 0) in the frame where it ends.
      EXPECT_EQ(t.deltaPosition, f.expect[k].deltaPosition) << "frame " << i << " touch " << k;
    }
    ++i;
  }
  // The last row left the list empty, so index 0 is already out of range.
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST(InputDevices, MouseMovesAndButtons) {
  test::SceneTestContext world;
  Input& in = Input::Current();
  // Two moves before one frame: the last position wins, and the delta covers the whole way from
  // the starting point (0, 0).
  in.QueueMouseMove({10, 20});
  in.QueueMouseMove({15, 25});
  world.Step();
  EXPECT_EQ(Input::mousePosition(), Vec2(15, 25));
  EXPECT_EQ(Input::mouseDelta(), Vec2(15, 25));
  // A button event with a position also moves the mouse: from (15, 25) to (40, 25) is a delta of
  // (25, 0).
  in.QueueMouseButton(1, true, Vec2(40, 25));
  EXPECT_TRUE(test::StepReading(world, [] { return Input::GetMouseButtonDown(1); }));
  EXPECT_EQ(Input::mouseDelta(), Vec2(25, 0));
  EXPECT_TRUE(Input::GetKey("Mouse1"));  // mouse buttons are keys too
  EXPECT_FALSE(Input::GetMouseButton(0));
  // With nothing queued the delta falls to zero and the down edge ends, but the button stays held
  // until a release is queued.
  world.Step();
  EXPECT_EQ(Input::mouseDelta(), Vec2(0, 0));
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

// Builds an axis on D and A. Axes made here share those two keys, so a single press drives them
// all and they can be compared frame by frame.
AxisDefinition KeyAxis(const char* name, float gravity, float sensitivity, bool snap, bool invert = false) {
  AxisDefinition d;
  d.name = name;
  d.positive = KeyIndex("D");
  d.negative = KeyIndex("A");
  // Units a second: gravity is the speed back towards 0 with no direction held, sensitivity the
  // speed towards the held direction.
  d.gravity = gravity;
  d.sensitivity = sensitivity;
  d.snap = snap;
  d.invert = invert;
  return d;
}

TEST(InputDevices, KeyAxesRiseAtSensitivityAndFallAtGravity) {
  // 0.05 s frames: sensitivity 4 moves 0.2 a frame, gravity 2 moves 0.1.
  test::SceneTestContext world(0.05f);
  Input& in = Input::Current();
  // All three have the same rates, so any difference between them comes from snap or invert alone.
  in.SetAxes({KeyAxis("Snappy", 2, 4, true), KeyAxis("Smooth", 2, 4, false), KeyAxis("Inverted", 2, 4, false, true)});
  // A key stays down until a row releases it. On the switch to A, Snappy drops from 0.5 to 0 and
  // moves to -0.2, while Smooth moves from 0.5 to 0.3. In the last row A is still held, so D
  // cancels it and both fall by gravity: -0.4 to -0.3, and 0.1 to 0.
  struct Frame {
    const char* press;    // key pressed before the frame
    const char* release;  // key released before the frame
    float snappy, smooth, raw;
  } frames[] = {
      {"D", nullptr, 0.2f, 0.2f, 1},
      {nullptr, nullptr, 0.4f, 0.4f, 1},
      {nullptr, nullptr, 0.6f, 0.6f, 1},
      {nullptr, "D", 0.5f, 0.5f, 0},
      {"A", nullptr, -0.2f, 0.3f, -1},  // snap jumps to 0 first
      {nullptr, nullptr, -0.4f, 0.1f, -1},
      {"D", nullptr, -0.3f, 0.0f, 0},   // both held: no direction, back towards 0
  };
  int i = 0;
  for (const Frame& f : frames) {
    if (f.press) in.QueueKey(f.press, true);
    if (f.release) in.QueueKey(f.release, false);
    world.Step();
    // The values are sums of float steps, so they are compared with a tolerance.
    EXPECT_NEAR(Input::GetAxis("Snappy"), f.snappy, 1e-5) << "frame " << i;
    EXPECT_NEAR(Input::GetAxis("Smooth"), f.smooth, 1e-5) << "frame " << i;
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Snappy"), f.raw) << "frame " << i;
    // Inversion changes the sign of the result and leaves the way it rises and falls alone.
    EXPECT_NEAR(Input::GetAxis("Inverted"), -f.smooth, 1e-5) << "frame " << i;
    ++i;
  }
}

// One axis can be fed by keys and by a stick at once. The source furthest from 0 sets the value;
// the sources are not added up.
TEST(InputDevices, TheLargestSourceOfAnAxisWinsAndButtonsFollowPositiveKeys) {
  test::SceneTestContext world;
  Input& in = Input::Current();  // the built-in axes: no project axes in a bare world
  in.SetGamepadAxis(0, 0.1f);    // inside the stick's dead zone of 0.19
  world.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  in.SetGamepadAxis(0, -0.595f);  // (0.595 - 0.19) / 0.81 = 0.5
  world.Step();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-5);
  // The raw value gives the direction at full strength, not the half deflection.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  // 0.06 from the keys is less than 0.5 from the stick, so the stick still decides, although the
  // two point opposite ways.
  in.QueueKey("D", true);  // keys rise 3 per second: 0.06 after one 0.02 s frame
  world.Step();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-5);
  // With the stick centred the keys take over at 0.12, not 0.06: their value went on rising during
  // the frame in which the stick won.
  in.SetGamepadAxis(0, 0);
  world.Step();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.12f, 1e-5);

  // Mouse and wheel axes scale by 0.1: 50 gives 5, -20 gives -2, and a scroll of 2 gives 0.2. They
  // follow the movement of one frame and are not smoothed.
  in.QueueMouseMove({50, -20});
  in.QueueScroll({0, 2});
  world.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  world.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);

  in.QueueKey("Space", true);
  in.QueueMouseButton(0, true);
  // Both edges are read within the same frame, since they would be gone after it.
  const auto [jumpDown, fireDown] =
      test::StepReading(world, [] { return std::pair{Input::GetButtonDown("Jump"), Input::GetButtonDown("Fire1")}; });
  EXPECT_TRUE(jumpDown);
  EXPECT_TRUE(fireDown);  // its alternative positive key is Mouse0
  // The second frame has no new press, so the edge is over while the button itself stays held.
  EXPECT_FALSE(test::StepReading(world, [] { return Input::GetButtonDown("Jump"); }));
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButton("Fire2"));
}

// No key is pressed here, so without the override the axis would stay at 0. Several frames run to
// show that the updates do not wear it away.
TEST(InputDevices, AnOverrideHoldsAnEngineAxisUntilCleared) {
  test::SceneTestContext world;
  Input& in = Input::Current();
  in.SetAxisOverride("Vertical", 0.7f);
  world.Step(5);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.7f);
  // The raw value returns the override as it is, not rounded up to a full 1.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.7f);
  in.ClearAxisOverride("Vertical");
  // Read without a step in between: clearing takes effect at once.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

TEST(InputDevices, TheProjectDefinesTheAxes) {
  test::TempAssets assets;
  // A sensitivity of 1000 moves far more than 1 in a single frame, so the axis reaches its limit
  // at once and the test needs just one step.
  assets.WriteProject({"Main"}, R"(, "inputAxes": [
      {"name": "Horizontal", "positive": "L", "negative": "J", "sensitivity": 1000, "gravity": 1000},
      {"name": "Look", "type": "mouse", "axis": "X", "sensitivity": 0.5, "invert": true}])");
  test::SceneTestContext world;
  world.UseAssets(assets.dir);
  Input::Current().QueueKey("J", true);
  Input::Current().QueueKey("A", true);  // not part of this project's Horizontal
  Input::Current().QueueMouseMove({10, 0});
  world.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
  // 10 units * 0.5 = 5, and the inversion makes it -5.
  EXPECT_FLOAT_EQ(Input::GetAxis("Look"), -5);
  // Reading an axis that does not exist gives 0 and does not throw; HasAxis tells a missing axis
  // from a resting one.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);  // the project has none
  EXPECT_FALSE(Input::Current().HasAxis("Mouse X"));
}

// Each row breaks one rule of an axis definition. File, place and message are checked apart, so an
// error with the right words but the wrong path still fails.
TEST(InputDevices, ABadAxisDefinitionFailsNamingTheFileAndPlace) {
  struct Case {
    const char* axes;
    // The path inside project.json. It stops at the entry itself when no single field is to blame,
    // as with an axis that has no keys.
    const char* where;
    const char* says;
  } cases[] = {
      {R"([{"name": "H", "positive": "A"}, {"name": "V", "positive": "Spce"}])", "/inputAxes/1/positive", "unknown key \"Spce\""},
      {R"([{"name": "H", "positive": "A"}, {"name": "V", "type": "stick"}])", "/inputAxes/1/type", "not one of keys, mouse, gamepad"},
      {R"([{"positive": "A"}])", "/inputAxes/0/name", "missing"},
      {R"([{"name": "H"}])", "/inputAxes/0", "needs at least one of positive"},
      {R"([{"name": "H", "positive": "A", "sensitivity": 0}])", "/inputAxes/0/sensitivity", "more than 0"},
      {R"([{"name": "H", "positive": "A", "gravity": -1}])", "/inputAxes/0/gravity", "0 or more"},
      {R"([{"name": "M", "type": "mouse", "axis": "Z"}])", "/inputAxes/0/axis", "not one of X, Y, ScrollWheel"},
      {R"([{"name": "M", "type": "mouse", "axis": "X", "snap": true}])", "/inputAxes/0/snap", "unknown key \"snap\" of a mouse axis"},
      {R"([{"name": "G", "type": "gamepad", "axis": 28}])", "/inputAxes/0/axis", "from 0 to 27"},
      {R"([{"name": "G", "type": "gamepad", "axis": 0, "dead": 1}])", "/inputAxes/0/dead", "below 1"},
      {R"({"name": "H"})", "/inputAxes", "expected a list of axes"},
  };
  // Every row gets its own folder and world, so an error in one cannot affect the next.
  for (const Case& c : cases) {
    test::TempAssets assets;
    // The leading comma joins the list to the entries WriteProject has already written.
    assets.WriteProject({"Main"}, std::string(", \"inputAxes\": ") + c.axes);
    test::SceneTestContext world;
    world.UseAssets(assets.dir);
    try {
      // The axes are read during the first frame, so the error is expected from Step. One thrown
      // by UseAssets would miss the catch.
      world.Step();
      ADD_FAILURE() << "no error for " << c.axes;
    } catch (const DataError& e) {
      EXPECT_EQ(e.file(), assets.dir + "/project.json") << c.axes;
      EXPECT_EQ(e.where(), c.where) << c.axes;
      // Only a fragment has to match, so the wording around it may change.
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace cape
