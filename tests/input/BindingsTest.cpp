// The player's key bindings: reading them from project.json, rebinding with conflicts refused,
// the engine buttons and axes they make, and the keyboard mode of a desktop driving the virtual
// layer and following the device in use.
#include <gtest/gtest.h>

#include "platform/data/DataError.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "tests/input/InputTestKit.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Starts with a comma because WriteProject gets it as extra text to follow the project's own
// entries. Space sits under both Jump and HeliUp, which is allowed since one is a foot key and the
// other a vehicle key. Pause names no context, so its key may not repeat a key of either.
const char* const kBindings = R"(, "inputAxes": [{"name": "Look X", "type": "gamepad", "axis": 3, "dead": 0.15}],
  "bindings": [
    {"action": "MoveForward", "label": "Move forward", "axis": "Vertical", "direction": 1, "keys": ["W", "UpArrow"]},
    {"action": "MoveBack", "label": "Move back", "axis": "Vertical", "direction": -1, "keys": ["S"]},
    {"action": "Jump", "label": "Jump", "keys": ["Space", "JoystickButton0"], "context": "foot", "virtual": true},
    {"action": "Fire1", "label": "Grapple", "keys": ["Mouse1", "E"], "context": "foot", "virtual": true},
    {"action": "Fire3", "label": "Melee / fire", "keys": ["Mouse0"], "context": "foot", "presses": ["Fire3", "Fire"]},
    {"action": "Crouch", "label": "Crouch", "keys": ["C"], "context": "foot", "fixed": true},
    {"action": "HeliUp", "label": "Helicopter up", "axis": "UpDown", "direction": 1, "keys": ["Space"], "context": "vehicle"},
    {"action": "Pause", "label": "Pause", "keys": ["Escape"]}
  ])";

// A world whose project.json carries the bindings above. `assets` is declared before `world`, so
// the world is destroyed first and its asset folder object outlives it.
struct BindingsWorld {
  BindingsWorld() {
    // The project has to be on disk before the world is pointed at its folder.
    assets.WriteProject({"A"}, kBindings);
    world.UseAssets(assets.dir);
  }
  Input& input() { return Input::Current(); }
  InputBindings& bindings() { return input().bindings(); }
  // Queues one key change and runs a frame so that it takes effect. The down and up edges are over
  // when this returns, so use it to check held buttons and axes, not GetButtonDown.
  void Press(const char* key, bool down = true) {
    input().QueueKey(key, down);
    world.Step();
  }
  test::TempAssets assets;
  test::SceneTestContext world;
};

// Each row breaks one rule of the list. The expected text starts with the path of the offending
// entry, so a correct complaint about the wrong place fails too.
TEST(InputBindingsRead, BadListsNameThePlace) {
  struct Case {
    const char* list;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"action": "Jump", "keys": ["Spacebar"]}])", "/bindings/0/keys/0: unknown key \"Spacebar\""},
      {R"([{"action": "Jump", "keys": ["F12"]}])", "/bindings/0/keys/0: \"F12\" is kept by the window"},
      {R"([{"action": "Jump", "direction": 1, "keys": []}])", "/bindings/0/direction: a direction needs an \"axis\""},
      {R"([{"action": "Up", "axis": "Vertical", "direction": 2, "keys": []}])", "/bindings/0/direction: direction is 1 or -1"},
      {R"([{"action": "Jump", "keys": ["Space"]}, {"action": "Fly", "keys": ["Space"]}])",
       "/bindings/1: \"Space\" is bound to both \"Jump\" and \"Fly\""},
      {R"([{"action": "Jump", "keys": "Space"}])", "/bindings/0/keys: expected a list of key names"},
      {R"([{"action": "Jump", "keys": [], "colour": 1}])", "/bindings/0/colour: unknown key \"colour\""},
      {R"([{"action": "Up", "axis": "V", "direction": 1, "keys": [], "virtual": true}])",
       "/bindings/0/virtual: an axis direction presses no virtual button"},
  };
  for (const Case& c : cases) {
    try {
      InputBindings::Read(Json::parse(c.list), "project.json");
      // Reached only if Read accepts the list. ADD_FAILURE does not throw, so the loop goes on to
      // the remaining rows.
      ADD_FAILURE() << "accepted " << c.list;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The name passed to Read comes back in the error; no file of that name is opened here.
      EXPECT_EQ(e.file(), "project.json");
    }
  }
}

// The rows share one set of bindings and run in order, so an accepted rebind stays in force for
// the rows after it. The checks after the loop depend on that order.
TEST(InputBindingsRebind, RefusesConflictsAndKeepsEveryoneElse) {
  BindingsWorld w;
  InputBindings& b = w.bindings();
  const int space = KeyIndex("Space"), e = KeyIndex("E"), j = KeyIndex("J");
  struct Case {
    const char* action;
    // Counted from 0, while the refusal text counts from 1: slot 5 is reported as "key slot 6".
    int slot;
    int key;
    const char* refusal;  // empty: accepted
  };
  const Case cases[] = {
      {"Jump", 0, e, "E is already bound to Grapple"},
      {"Pause", 0, space, "Space is already bound to Jump"},  // "any" meets every context
      {"HeliUp", 1, e, ""},                                   // a vehicle key may repeat a foot key
      {"Crouch", 0, j, "Crouch cannot be changed"},
      {"Jump", 0, KeyIndex("F3"), "F3 is kept for the window"},
      {"Jump", 5, j, "Jump has no key slot 6"},
      {"Walk", 0, j, "there is no action \"Walk\""},
      {"Jump", 0, j, ""},
  };
  // Rebind returns the refusal as text, and an empty text means the key was taken.
  for (const Case& c : cases) EXPECT_EQ(b.Rebind(c.action, c.slot, c.key), c.refusal) << c.action;
  // An action has three slots, and -1 marks an empty one. J replaced Space in slot 0 and the
  // gamepad button in slot 1 was left alone.
  EXPECT_EQ(b.Find("Jump")->keys, (std::vector<int>{j, KeyIndex("JoystickButton0"), -1}));
  // Grapple still has E: the refused Jump row took nothing from it, and neither did HeliUp, which
  // now holds E as well.
  EXPECT_EQ(b.Find("Fire1")->keys, (std::vector<int>{KeyIndex("Mouse1"), e, -1}));

  // The same key moved to another slot of its own action leaves the first one.
  EXPECT_EQ(b.Rebind("Jump", 1, j), "");
  // J moves from slot 0 to slot 1, where it overwrites JoystickButton0. Slot 0 is left empty and
  // does not fall back to Space.
  EXPECT_EQ(b.Find("Jump")->keys, (std::vector<int>{-1, j, -1}));
  b.ResetToDefaults();
  EXPECT_EQ(b.Find("Jump")->keys, b.Find("Jump")->defaults);
}

TEST(InputBindingsRebind, TheEngineButtonsAndAxesFollowTheNewKeys) {
  BindingsWorld w;
  // These are ASSERTs because the checks below mean nothing if a rebind was refused.
  ASSERT_EQ(w.bindings().Rebind("Jump", 0, KeyIndex("J")), "");
  ASSERT_EQ(w.bindings().Rebind("MoveForward", 0, KeyIndex("I")), "");
  w.Press("J");
  EXPECT_TRUE(Input::GetButton("Jump")) << "the new key holds the button";
  w.Press("J", false);
  w.Press("Space");
  EXPECT_FALSE(Input::GetButton("Jump")) << "the old key no longer does";
  w.Press("Space", false);

  w.input().QueueKey("I", true);
  w.world.Step(30);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1);
  w.Press("I", false);
  w.Press("W");
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0) << "W was replaced";
  // Released before S goes down: two opposite keys held together would cancel out and blur the
  // result.
  w.Press("W", false);
  w.Press("S");
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1) << "the other direction keeps its key";
}

// Walks one control through the devices in turn. SetDesktop and NoteDevice are each followed by a
// step before the mode is read, because the control picks up the change during a frame.
TEST(KeyboardMode, FollowsTheDeviceInUseOnADesktop) {
  BindingsWorld w;
  auto* control = w.world.SpawnWith<GameControl>("Control");
  control->controlMode = GameControl::Touch;
  w.world.Step();
  EXPECT_EQ(control->controlMode, GameControl::Touch) << "no desktop: the scene's mode stands";

  w.input().SetDesktop(true, /*touchScreen=*/false);
  w.world.Step();
  EXPECT_EQ(control->controlMode, GameControl::Keyboard) << "a desktop without touch starts on the keyboard";
  w.input().NoteDevice(InputDevice::Touch);
  w.world.Step();
  EXPECT_EQ(control->controlMode, GameControl::Touch);
  EXPECT_FALSE(w.input().keyboardDrivesVirtual());
  w.input().NoteDevice(InputDevice::KeyboardMouse);
  w.world.Step();
  EXPECT_EQ(control->controlMode, GameControl::Keyboard);
  // The mode is already Keyboard here, so this shows that a gamepad does not switch it away.
  w.input().NoteDevice(InputDevice::Gamepad);
  w.world.Step();
  EXPECT_EQ(control->controlMode, GameControl::Keyboard) << "a gamepad plays in the keyboard mode";
  EXPECT_TRUE(w.input().keyboardDrivesVirtual());
}

TEST(KeyboardMode, KeysPressVirtualButtonsAndTheMouseLooks) {
  BindingsWorld w;
  w.input().SetDesktop(true, false);
  w.world.SpawnWith<GameControl>("Control");
  auto* reader = w.world.SpawnWith<test::VirtualButtonReader>("Reader");
  reader->button = "Fire1";
  w.world.Step(2);
  // Drops whatever the reader gathered during the first frames, so the checks below see the coming
  // press alone.
  reader->Take();

  // Mouse button 1 is the key "Mouse1", the first key of the Fire1 binding.
  w.input().QueueMouseButton(1, true);
  w.world.Step();
  EXPECT_TRUE(reader->Take()[1].down) << "the right mouse button grapples";
  w.input().QueueMouseButton(1, false);
  w.world.Step();
  EXPECT_TRUE(reader->Take()[1].up);

  const VirtualInput& v = VirtualInput::Layer(1);
  // One key for melee and the guns' fire: both virtual buttons.
  w.input().QueueMouseButton(0, true);
  w.world.Step();
  // The binding's "presses" list names both buttons, so one key drives the pair; neither may stay
  // held after the release.
  EXPECT_TRUE(v.GetButton("Fire3") && v.GetButton("Fire"));
  w.input().QueueMouseButton(0, false);
  w.world.Step();
  EXPECT_FALSE(v.GetButton("Fire3") || v.GetButton("Fire"));

  w.input().QueueMouseDelta(Vec2(20, -10));
  w.world.Step();
  // At the default sensitivity a mouse unit is worth 0.1: 20 becomes 2 and -10 becomes -1.
  EXPECT_FLOAT_EQ(v.GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(v.GetAxis("Mouse Y"), -1.0f);
  // Sensitivity 2 doubles both axes and the inversion flips Y alone: 20 * 0.1 * 2 = 4, and -10 *
  // 0.1 * 2 = -2 turns into 2.
  w.input().look.mouseSensitivity = 2;
  w.input().look.mouseInvertY = true;
  w.input().QueueMouseDelta(Vec2(20, -10));
  w.world.Step();
  EXPECT_FLOAT_EQ(v.GetAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(v.GetAxis("Mouse Y"), 2.0f);
  w.world.Step();
  EXPECT_FLOAT_EQ(v.GetAxis("Mouse X"), 0.0f) << "a still mouse does not turn the view";

  // The right stick turns the view per second of deflection, inside the dead zone not at all.
  w.input().SetGamepadAxis(3, 0.1f);
  // 0.1 is below the 0.15 dead zone that the project gives to Look X.
  w.world.Step();
  EXPECT_FLOAT_EQ(v.GetAxis("Mouse X"), 0.0f);
  w.input().look.stickSensitivity = 1;
  w.input().SetGamepadAxis(3, 1.0f);
  w.world.Step();
  // Full deflection is worth 60 a second, so it is scaled by the frame time, unlike the mouse
  // delta. The mouse sensitivity is still 2 here and does not affect the stick.
  EXPECT_NEAR(v.GetAxis("Mouse X"), 60.0f * w.world.dt, 1e-4f);

  // Held through a focus change: everything lets go.
  w.input().QueueKey("Space", true);
  w.world.Step();
  EXPECT_TRUE(v.GetButton("Jump"));
  // No release is queued for Space and the stick is still at 1, so the clearing alone has to let
  // go of both.
  w.input().ClearState();
  w.world.Step();
  EXPECT_FALSE(v.GetButton("Jump"));
  EXPECT_FALSE(Input::GetKey("Space"));
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(3), 0.0f);
}

}  // namespace
}  // namespace cape
