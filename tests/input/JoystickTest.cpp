// The on-screen joystick: values from the pointer's offset, with range, dead zone, axis
// options and snapping, its handle, and one pointer at a time.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

// One stick setup, one pointer offset and the two values expected from it. The defaults describe a
// plain stick: both axes, no dead zone, full range and no snapping.
struct JoystickCase {
  const char* name;
  int axisOptions = Joystick::Both;
  float deadZone = 0;
  float handleRange = 1;
  bool snapX = false, snapY = false;
  // Positive y is up, so {0, -100} reads as -1 on the vertical axis.
  Vec2 offset;  // pointer from the centre, pixels (radius 100)
  float h, v;
};

// The value is the offset divided by radius times range, cut back to length 1: {100, 100} has
// length 1.414, so each part becomes 0.707. {15, 10} has length 0.18 and falls inside a dead zone
// of 0.2. {10, 90} on a horizontal stick does too, because the unused axis is dropped first and
// leaves 0.1. For snapping, {10, 50} leans 11 degrees from up, so x becomes 0, while {60, 50}
// rises 40 degrees from level, so y becomes 1.
const JoystickCase kCases[] = {
    {"half way right", Joystick::Both, 0, 1, false, false, {50, 0}, 0.5f, 0},
    {"at the edge", Joystick::Both, 0, 1, false, false, {0, -100}, 0, -1},
    {"far past the edge", Joystick::Both, 0, 1, false, false, {300, 0}, 1, 0},
    {"past the edge diagonally: back on the circle", Joystick::Both, 0, 1, false, false, {100, 100}, 0.70710678f, 0.70710678f},
    {"inside the dead zone", Joystick::Both, 0.2f, 1, false, false, {15, 10}, 0, 0},
    {"past the dead zone: not rescaled", Joystick::Both, 0.2f, 1, false, false, {30, 0}, 0.3f, 0},
    {"a handle range of 2 halves the value", Joystick::Both, 0, 2, false, false, {100, 0}, 0.5f, 0},
    {"horizontal only", Joystick::HorizontalOnly, 0, 1, false, false, {50, 80}, 0.5f, 0},
    {"vertical only", Joystick::VerticalOnly, 0, 1, false, false, {50, 80}, 0, 0.8f},
    {"dead zone on the remaining axis", Joystick::HorizontalOnly, 0.2f, 1, false, false, {10, 90}, 0, 0},
    {"snap x: outside the upright sector", Joystick::Both, 0, 1, true, false, {50, 10}, 1, 0.1f},
    {"snap x and y: within 22.5 degrees of up", Joystick::Both, 0, 1, true, true, {10, 50}, 0, 1},
    {"snap y: outside the level sector", Joystick::Both, 0, 1, false, true, {60, 50}, 0.6f, 1},
    {"snap y: within 22.5 degrees of level", Joystick::Both, 0, 1, false, true, {60, -10}, 0.6f, 0},
    {"snap on a single axis: its sign", Joystick::HorizontalOnly, 0, 1, true, false, {-30, 0}, -1, 0},
};

TEST(Joystick, ValuesFollowThePointer) {
  for (const JoystickCase& c : kCases) {
    // A new world for each case keeps one stick's settings and pointer out of the next.
    test::SceneTestContext world;
    GameObject* canvas = test::MakeCanvas(world);
    auto* stick = test::MakeBox(world, canvas, "Stick", 480, 270, 200)->AddComponent<Joystick>();
    stick->axisOptions = c.axisOptions;
    stick->deadZone = c.deadZone;
    stick->handleRange = c.handleRange;
    stick->snapX = c.snapX;
    stick->snapY = c.snapY;
    EventSystem& es = EventSystem::Current();
    // Pressing at the exact centre gives no offset, so the values checked below come from the
    // move.
    es.PointerDown(0, {480, 270});
    es.PointerMove(0, Vec2(480, 270) + c.offset);
    EXPECT_NEAR(stick->Horizontal(), c.h, 1e-5) << c.name;
    EXPECT_NEAR(stick->Vertical(), c.v, 1e-5) << c.name;
    EXPECT_EQ(stick->Direction(), Vec2(stick->Horizontal(), stick->Vertical())) << c.name;
    // The pointer lifts while still off centre, which shows that the release itself zeroes the
    // stick.
    es.PointerUp(0, Vec2(480, 270) + c.offset);
    EXPECT_EQ(stick->Direction(), Vec2(0, 0)) << c.name;
  }
}

// At two pixels per unit the 200-unit box has a radius of 200 pixels, and half range makes 100
// pixels the full throw, so 50 pixels read 0.5. The handle's 25 units are again 50 pixels, which
// keeps it under the pointer.
TEST(Joystick, TheHandleFollowsAndTheScreenScaleCancelsOut) {
  test::SceneTestContext world;
  Screen::SetSize(1920, 1080);  // two pixels per unit
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* box = test::MakeBox(world, canvas, "Stick", 480, 270, 200);
  auto* stick = box->AddComponent<Joystick>();
  stick->handleRange = 0.5f;
  GameObject* knob = test::MakeBox(world, box, "Knob", 0, 0, 60);
  auto* handle = knob->GetComponent<RectTransform>();
  // With both anchors at the middle of the stick, anchoredPosition is measured from its centre and
  // is zero at rest.
  handle->anchorMin = handle->anchorMax = Vec2(0.5f, 0.5f);
  stick->handle = handle;

  EventSystem& es = EventSystem::Current();
  es.PointerDown(0, {960, 540});
  es.PointerMove(0, {960 + 50, 540});  // 50 px of a 200 px radius, at half range
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  EXPECT_EQ(handle->anchoredPosition, Vec2(25, 0));  // units: 0.5 × 100 × 0.5
  es.PointerUp(0, {1010, 540});
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));
}

TEST(Joystick, OnePointerAtATimeAndDisablingReleases) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  auto* stick = test::MakeBox(world, canvas, "Stick", 480, 270, 200)->AddComponent<Joystick>();
  EventSystem& es = EventSystem::Current();
  // A press away from the centre counts at once, with no move needed: 50 of 100 pixels is 0.5.
  es.PointerDown(1, {530, 270});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  es.PointerDown(2, {480, 220});  // a second finger on the same stick
  // If this finger were followed, the stick would now read 0 across and -1 down.
  es.PointerMove(2, {480, 170});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0);
  es.PointerUp(2, {480, 170});
  EXPECT_TRUE(stick->isPressed());
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);

  // Pointer 1 is still down here. Disabling has to release the stick by itself, since no PointerUp
  // comes.
  stick->set_enabled(false);
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
  EXPECT_FALSE(stick->isPressed());
}

}  // namespace
}  // namespace cape
