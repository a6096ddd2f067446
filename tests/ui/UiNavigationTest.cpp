// Panels and their keys: which branch of the UI counts as a panel waiting for the player (the
// rule the game's pointer capture and crosshair ask), and how Enter, Tab, the arrows and the
// cancel keys work its buttons.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiNavigation.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

// A canvas of 960 x 540 units on the 960 x 540 screen; the screen's middle is (480, 270).
struct PanelWorld {
  PanelWorld() { canvas = test::MakeCanvas(world); }
  // The box carries an Image and hangs directly under the canvas, so it takes the pointer and is a
  // branch of its own.
  GameObject* Panel(const std::string& name, float x, float y, float size) {
    return test::MakeBox(world, canvas, name, x, y, size);
  }
  // x counts from the panel's left edge, and the button's centre is 20 units above its bottom. On
  // the 300 unit panel centred at (480, 270), x = 50 lands at (380, 140), well off the screen's
  // middle. The listener keeps the bare pointer, so the counter has to live as long as the button
  // can be pressed.
  Button* AddButton(GameObject* panel, const std::string& name, float x, int* presses) {
    GameObject* o = test::MakeBox(world, panel, name, x, 20, 30);
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener([presses] { ++*presses; });
    return b;
  }
  // The held key is queued first, so it goes down ahead of the other one in the same step; both
  // are up again on return.
  void Tap(const char* key, const char* held = nullptr) {
    if (held) Input::Current().QueueKey(held, true);
    Input::Current().QueueKey(key, true);
    world.Step();
    Input::Current().QueueKey(key, false);
    if (held) Input::Current().QueueKey(held, false);
    world.Step();
  }
  test::SceneTestContext world;
  GameObject* canvas = nullptr;
};

TEST(UiNavigation, APanelIsWhatTakesThePointerInTheScreensMiddleUnlessItIsAControlOfPlay) {
  struct Case {
    const char* name;
    std::function<GameObject*(PanelWorld&)> build;  // returns the expected panel (or nullptr)
  } cases[] = {
      {"nothing there", [](PanelWorld&) -> GameObject* { return nullptr; }},
      {"a backdrop off the middle", [](PanelWorld& w) -> GameObject* {
         // A 150 unit box round (100, 100) reaches only to 175 each way, short of the middle at
         // (480, 270).
         w.Panel("Corner", 100, 100, 150);
         return nullptr;
       }},
      {"a backdrop over the middle: its branch under the canvas", [](PanelWorld& w) {
         GameObject* p = w.Panel("Briefing", 480, 270, 300);
         // (150, 150) is the centre of a 300 unit panel and so the middle of the screen, yet the
         // expected answer is the panel, not the picture.
         test::MakeBox(w.world, p, "Picture", 150, 150, 100);  // the hit is a child
         return p;
       }},
      {"a backdrop that lets the pointer through", [](PanelWorld& w) -> GameObject* {
         w.Panel("Glass", 480, 270, 300)->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         return nullptr;
       }},
      {"a graphic that takes no pointer", [](PanelWorld& w) -> GameObject* {
         w.Panel("Label", 480, 270, 300)->GetComponent<Image>()->raycastTarget = false;
         return nullptr;
       }},
      {"the look area of touch play", [](PanelWorld& w) -> GameObject* {
         // The probe handles press, release, drag and click but is no Button, and such a graphic
         // is left to play; the next case has a Button instead and does count as a panel.
         w.Panel("TouchField", 480, 270, 500)->AddComponent<test::UiEventProbe>();
         return nullptr;
       }},
      {"a button over the middle", [](PanelWorld& w) {
         GameObject* p = w.Panel("Menu", 480, 270, 200);
         p->AddComponent<Button>();
         return p;
       }},
  };
  for (const Case& c : cases) {
    PanelWorld w;
    GameObject* expected = c.build(w);
    w.world.Step();
    EXPECT_EQ(UiNavigation::Current()->OpenPanel(), expected) << c.name;
    EXPECT_EQ(UiNavigation::PanelOpen(), expected != nullptr) << c.name;
  }
}

TEST(UiNavigation, KeysFocusAndPressAPanelsButtonsAndTheFocusGoesWithThePanel) {
  PanelWorld w;
  GameObject* panel = w.Panel("Dialog", 480, 270, 300);
  int a = 0, b = 0, cancel = 0;
  Button* first = w.AddButton(panel, "A", 50, &a);
  Button* main = w.AddButton(panel, "B", 150, &b);
  Button* back = w.AddButton(panel, "Back", 250, &cancel);
  // Off shares A's counter, so the later check that a is 0 covers both. It is added last, which
  // puts it right after Back in order of creation.
  Button* off = w.AddButton(panel, "Off", 100, &a);
  off->interactable = false;  // never focused
  main->isDefault = true;
  back->isCancel = true;
  w.world.Step();
  UiNavigation& nav = *UiNavigation::Current();
  EXPECT_EQ(nav.focused(), main) << "focus starts on the default button";
  EXPECT_TRUE(main->focused());

  w.Tap("Return");
  EXPECT_EQ(b, 1) << "Enter presses the focused button";
  w.Tap("Tab");
  EXPECT_EQ(nav.focused(), back);
  EXPECT_FALSE(main->focused()) << "one focus at a time";
  w.Tap("RightArrow");
  EXPECT_EQ(nav.focused(), first) << "past the last, round to the first (the switched-off one skipped)";
  w.Tap("Tab", "LeftShift");
  EXPECT_EQ(nav.focused(), back) << "Shift+Tab goes back";
  w.Tap("UpArrow");
  EXPECT_EQ(nav.focused(), main);
  w.Tap("JoystickButton0");
  EXPECT_EQ(b, 2) << "the pad's south button presses too";

  // Tap would not do here: it also steps past the release, and by then cancelConsumed() is false
  // again.
  Input::Current().QueueKey("Escape", true);
  w.world.Step();
  EXPECT_EQ(cancel, 1) << "Escape presses the cancel button";
  EXPECT_TRUE(nav.cancelConsumed()) << "so the pause key does not also act";
  Input::Current().QueueKey("Escape", false);
  w.world.Step();
  EXPECT_FALSE(nav.cancelConsumed());
  EXPECT_EQ(a, 0);

  panel->SetActive(false);
  w.world.Step();
  EXPECT_EQ(nav.OpenPanel(), nullptr);
  EXPECT_EQ(nav.focused(), nullptr);
  w.Tap("Return");
  EXPECT_EQ(b, 2) << "no panel, no press";
}

TEST(UiNavigation, APanelWithoutACancelButtonLeavesEscapeAlone) {
  PanelWorld w;
  GameObject* panel = w.Panel("Briefing", 480, 270, 300);
  int start = 0;
  // Start is the panel's only button but has no isCancel mark, so Escape neither presses it nor is
  // used up.
  w.AddButton(panel, "Start", 150, &start);
  w.world.Step();
  Input::Current().QueueKey("Escape", true);
  w.world.Step();
  EXPECT_FALSE(UiNavigation::Current()->cancelConsumed());
  EXPECT_EQ(start, 0);
}

}  // namespace
}  // namespace cape
