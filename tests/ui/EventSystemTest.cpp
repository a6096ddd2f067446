// The UI event system: which graphic the pointer hits, where each event goes, and how
// pointers from Input (mouse, touches by finger id) reach the controls.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/input/TouchButton.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/input/InputTestKit.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

using Log = std::vector<std::string>;

test::UiEventProbe* Probe(GameObject* o, Log& log, const std::string& label) {
  auto* p = o->AddComponent<test::UiEventProbe>();
  p->label = label;
  p->log = &log;
  return p;
}

TEST(UiEvents, TheTopmostActiveRaycastTargetIsHit) {
  test::SceneTestContext world;
  EventSystem& es = EventSystem::Current();
  // Drawn first, so underneath everything of the second canvas despite being made first.
  GameObject* top = test::MakeCanvas(world, "Top");
  top->GetComponent<Canvas>()->sortingOrder = 1;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* panel = test::MakeBox(world, canvas, "Panel", 300, 300, 400);
  GameObject* a = test::MakeBox(world, panel, "A", 100, 100);   // panel's children sit in its units
  GameObject* b = test::MakeBox(world, panel, "B", 150, 100);   // later sibling: over A
  GameObject* ghost = test::MakeBox(world, panel, "Ghost", 300, 300);
  ghost->GetComponent<Image>()->raycastTarget = false;
  GameObject* hidden = test::MakeBox(world, panel, "Hidden", 100, 300);
  hidden->SetActive(false);
  GameObject* passThrough = test::MakeBox(world, panel, "PassThrough", 300, 100);
  passThrough->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  GameObject* overlay = test::MakeBox(world, top, "Overlay", 500, 450);

  // The panel spans 100..500 on both axes; its children's positions count from its corner.
  struct Case {
    Vec2 at;
    GameObject* expected;
  } cases[] = {
      {{160, 200}, a},            // only A
      {{240, 200}, b},            // A and B overlap: B drawn later
      {{210, 200}, b},
      {{400, 400}, panel},        // the ghost does not catch the pointer
      {{200, 400}, panel},        // the hidden box is not there
      {{400, 200}, panel},        // a group that lets the pointer through
      {{480, 480}, overlay},      // the canvas sorted on top wins over the panel
      {{700, 100}, nullptr},      // nothing there
  };
  for (auto& c : cases) {
    GameObject* hit = es.Raycast(c.at);
    EXPECT_EQ(hit, c.expected) << "at " << c.at.x << "," << c.at.y << " hit " << (hit ? hit->name : "nothing");
  }
  EXPECT_EQ(es.RaycastAll({240, 200}), (std::vector<GameObject*>{b, a, panel}));
  // Without the top canvas the panel is uncovered; back on, it covers again.
  top->SetActive(false);
  EXPECT_EQ(es.Raycast({480, 480}), panel);
  top->SetActive(true);
  EXPECT_EQ(es.Raycast({480, 480}), overlay);
}

TEST(UiEvents, ANonInteractableGroupStopsThePointerButDeliversNothing) {
  test::SceneTestContext world;
  EventSystem& es = EventSystem::Current();
  Log log;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* under = test::MakeBox(world, canvas, "Under", 200, 200, 200);
  Probe(under, log, "under");
  GameObject* menu = test::MakeBox(world, canvas, "Menu", 200, 200, 100);
  Probe(menu, log, "menu");
  auto* group = menu->AddComponent<CanvasGroup>();
  group->interactable = false;

  es.PointerDown(-1, {200, 200});
  es.PointerUp(-1, {200, 200});
  EXPECT_EQ(es.Raycast({200, 200}), menu);
  EXPECT_TRUE(log.empty()) << log.front();

  group->interactable = true;
  es.PointerDown(-1, {200, 200});
  es.PointerUp(-1, {200, 200});
  EXPECT_EQ(log, (Log{"menu.down#-1", "menu.up#-1", "menu.click#-1"}));
}

TEST(UiEvents, UpGoesToThePressedObjectAndClickNeedsBothOnIt) {
  test::SceneTestContext world;
  EventSystem& es = EventSystem::Current();
  Log log;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* a = test::MakeBox(world, canvas, "A", 100, 100);
  GameObject* b = test::MakeBox(world, canvas, "B", 300, 100);
  Probe(a, log, "a");
  Probe(b, log, "b");
  // A label on B with no handlers of its own: its events bubble up to B.
  GameObject* label = test::MakeBox(world, b, "Label", 50, 50, 20);

  es.PointerDown(3, {100, 100});
  es.PointerMove(3, {300, 100});
  es.PointerUp(3, {300, 100});
  EXPECT_EQ(log, (Log{"a.down#3", "a.drag#3", "a.up#3"}));  // released over B: no click anywhere

  log.clear();
  const Rect labelRect = label->GetComponent<RectTransform>()->GetScreenRect();
  es.PointerDown(4, labelRect.center());
  es.PointerUp(4, {300, 100});
  EXPECT_EQ(log, (Log{"b.down#4", "b.up#4", "b.click#4"}));
  auto* probe = b->GetComponent<test::UiEventProbe>();
  EXPECT_EQ(probe->events.back().pressPosition, labelRect.center());
  EXPECT_EQ(probe->events.back().pointerPress.get(), b);

  // A canceled touch releases without a click.
  log.clear();
  es.PointerDown(5, {100, 100});
  es.PointerUp(5, {100, 100}, /*canceled=*/true);
  EXPECT_EQ(log, (Log{"a.down#5", "a.up#5"}));
}

TEST(UiEvents, TheMouseReachesTheUiThroughInput) {
  test::SceneTestContext world;
  Log log;
  GameObject* canvas = test::MakeCanvas(world);
  auto* probe = Probe(test::MakeBox(world, canvas, "A", 100, 100), log, "a");
  Input& in = Input::Current();

  in.QueueMouseButton(0, true, Vec2(90, 95));
  world.Step();
  in.QueueMouseMove({110, 95});
  world.Step();
  world.Step();  // standing still: no drag
  in.QueueMouseButton(0, false);
  world.Step();
  EXPECT_EQ(log, (Log{"a.down#-1", "a.drag#-1", "a.up#-1", "a.click#-1"}));
  EXPECT_EQ(probe->events[1].delta, Vec2(20, 0));

  // The right button is its own pointer.
  log.clear();
  in.QueueMouseButton(1, true);
  in.QueueMouseButton(1, false);
  world.Step(2);
  EXPECT_EQ(log, (Log{"a.down#-2", "a.up#-2", "a.click#-2"}));
}

// Touches from Input that end without a proper release: the system cancels a touch, or a finger's
// release went missing and the same finger presses again. Neither may click.
TEST(UiEvents, ATouchThatEndsWithoutAReleaseDoesNotClick) {
  test::SceneTestContext world;
  Log log;
  GameObject* canvas = test::MakeCanvas(world);
  Probe(test::MakeBox(world, canvas, "A", 100, 100), log, "a");
  Input& in = Input::Current();

  in.QueueTouch(4, TouchPhase::Began, {100, 100});
  world.Step();
  in.QueueTouch(4, TouchPhase::Canceled, {100, 100});
  world.Step();
  EXPECT_EQ(log, (Log{"a.down#4", "a.up#4"}));

  // The release comes in a frame the event system does not read; the finger's next press
  // finds the old press still held and ends it first.
  log.clear();
  EventSystem& es = EventSystem::Current();
  in.QueueTouch(6, TouchPhase::Began, {100, 100});
  world.Step();
  es.readInput = false;
  in.QueueTouch(6, TouchPhase::Ended, {100, 100});
  world.Step();
  es.readInput = true;
  in.QueueTouch(6, TouchPhase::Began, {105, 100});
  world.Step();
  EXPECT_EQ(log, (Log{"a.down#6", "a.up#6", "a.down#6"}));
  in.QueueTouch(6, TouchPhase::Ended, {105, 100});
  world.Step();
  EXPECT_EQ(log, (Log{"a.down#6", "a.up#6", "a.down#6", "a.up#6", "a.click#6"}));  // a whole press clicks
}

TEST(UiEvents, TwoFingersDriveTwoControlsIndependently) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* stick = test::MakeBox(world, canvas, "Stick", 150, 150, 200);
  auto* joystick = stick->AddComponent<Joystick>();
  GameObject* jump = test::MakeBox(world, canvas, "Jump", 800, 150);
  jump->AddComponent<TouchButton>()->buttonName = "Jump";
  GameObject* fire = test::MakeBox(world, canvas, "Fire", 800, 350);
  fire->AddComponent<TouchButton>()->buttonName = "Fire1";
  Input& in = Input::Current();
  VirtualInput& v = VirtualInput::Layer(1);

  in.QueueTouch(7, TouchPhase::Began, {150, 150});
  in.QueueTouch(2, TouchPhase::Began, {800, 150});
  EXPECT_TRUE(test::StepReading(world, [&] { return v.GetButtonDown("Jump"); }));
  EXPECT_FALSE(v.GetButton("Fire1"));

  // Finger 7 pushes the stick right to its edge; finger 2 slides over onto Fire.
  in.QueueTouch(7, TouchPhase::Moved, {250, 150});
  in.QueueTouch(2, TouchPhase::Moved, {800, 350});
  world.Step();
  EXPECT_FLOAT_EQ(joystick->Horizontal(), 1);
  EXPECT_FLOAT_EQ(joystick->Vertical(), 0);
  EXPECT_TRUE(v.GetButton("Jump"));   // a slide does not press what it reaches
  EXPECT_FALSE(v.GetButton("Fire1"));

  // Lifting finger 2 over Fire releases Jump, the button it pressed; the stick stays.
  in.QueueTouch(2, TouchPhase::Ended, {800, 350});
  EXPECT_TRUE(test::StepReading(world, [&] { return v.GetButtonUp("Jump"); }));
  EXPECT_FALSE(v.GetButton("Fire1"));
  EXPECT_FLOAT_EQ(joystick->Horizontal(), 1);

  // A new finger on Fire while 7 still holds the stick.
  in.QueueTouch(3, TouchPhase::Began, {800, 350});
  in.QueueTouch(7, TouchPhase::Moved, {150, 100});
  EXPECT_TRUE(test::StepReading(world, [&] { return v.GetButtonDown("Fire1"); }));
  EXPECT_FLOAT_EQ(joystick->Horizontal(), 0);
  EXPECT_FLOAT_EQ(joystick->Vertical(), -0.5f);

  in.QueueTouch(7, TouchPhase::Ended, {150, 100});
  world.Step();
  EXPECT_EQ(joystick->Direction(), Vec2(0, 0));
  EXPECT_TRUE(v.GetButton("Fire1"));
}

}  // namespace
}  // namespace cape
