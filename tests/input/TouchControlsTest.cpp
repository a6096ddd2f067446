// On-screen controls that hold virtual input, and the kit's global control object.
#include <gtest/gtest.h>

#include "platform/input/GameControl.h"
#include "platform/input/TouchButton.h"
#include "platform/input/VirtualInput.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

// The button must keep track of its pointers: with two fingers down, the first lift leaves it held
// and only the second releases it.
TEST(TouchControls, AButtonIsHeldUntilItsLastPointerLifts) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* box = test::MakeBox(world, canvas, "Sprint", 200, 200);
  auto* button = box->AddComponent<TouchButton>();
  button->buttonName = "Sprint";
  // The press goes to this layer alone, so the same name on layer 1 stays up.
  button->layer = 2;
  EventSystem& es = EventSystem::Current();
  VirtualInput& two = VirtualInput::Layer(2);

  es.PointerDown(0, {200, 200});
  es.PointerDown(1, {210, 200});
  es.PointerUp(0, {200, 200});
  EXPECT_TRUE(two.GetButton("Sprint"));
  EXPECT_FALSE(VirtualInput::Layer(1).GetButton("Sprint"));
  es.PointerUp(1, {210, 200});
  EXPECT_FALSE(two.GetButton("Sprint"));
  // No frame is stepped in this test, so the release edge is still there to read.
  EXPECT_TRUE(two.GetButtonUp("Sprint"));

  // Hidden while held (the HUD switching control sets): released, not stuck.
  es.PointerDown(2, {200, 200});
  EXPECT_TRUE(two.GetButton("Sprint"));
  // No PointerUp follows for pointer 2, so hiding the object is what must let go of the button.
  box->SetActive(false);
  EXPECT_FALSE(two.GetButton("Sprint"));
  EXPECT_FALSE(button->isPressed());
}

// Both controls write to one axis name with opposite values. Lifting the pointer puts the axis
// back to 0, so the second press starts from rest and reads -1.
TEST(TouchControls, AnAxisHoldsItsValueWhilePressed) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  auto* up = test::MakeBox(world, canvas, "Up", 100, 100)->AddComponent<TouchAxis>();
  up->axisName = "UpDown";
  up->value = 1;
  auto* down = test::MakeBox(world, canvas, "Down", 300, 100)->AddComponent<TouchAxis>();
  down->axisName = "UpDown";
  down->value = -1;
  EventSystem& es = EventSystem::Current();
  VirtualInput& one = VirtualInput::Layer(1);

  es.PointerDown(0, {100, 100});
  EXPECT_FLOAT_EQ(one.GetAxis("UpDown"), 1);
  es.PointerUp(0, {100, 100});
  EXPECT_FLOAT_EQ(one.GetAxis("UpDown"), 0);
  es.PointerDown(0, {300, 100});
  EXPECT_FLOAT_EQ(one.GetAxis("UpDown"), -1);
}

// Instance must not hand out an object that was destroyed: once the first is gone, it has to find
// the second.
TEST(TouchControls, GameControlIsFoundAgainAfterItsSceneObjectGoes) {
  test::SceneTestContext world;
  EXPECT_EQ(GameControl::Instance(), nullptr);
  auto* first = world.SpawnWith<GameControl>("GameControl");
  EXPECT_EQ(first->controlMode, GameControl::Touch);
  EXPECT_EQ(GameControl::Instance(), first);
  // Destroying at once means no frame has to pass before the second is spawned.
  world.engine.DestroyImmediate(&first->gameObject());
  auto* second = world.SpawnWith<GameControl>("GameControl");
  second->controlMode = GameControl::Keyboard;
  EXPECT_EQ(GameControl::Instance(), second);
}

}  // namespace
}  // namespace cape
