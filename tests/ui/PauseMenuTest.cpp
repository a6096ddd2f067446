// The HUD's pause button and pause menu, and the touch controls that show only in touch mode.
#include <gtest/gtest.h>

#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "shell/GameManager.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"
#include "ui/ControlsScreen.h"
#include "ui/PauseMenu.h"
#include "ui/SettingsScreen.h"
#include "ui/TouchControls.h"

namespace cape {
namespace {

// Sets up a pause menu whose button list and two pages share one panel, so that a test can drive
// it with queued keys or direct calls and read what shows as one short string. Queued keys take
// effect at the next world step, so a step has to stand between a key and its check, while calls
// such as OpenSettings() show at once.
struct MenuWorld {
  MenuWorld() {
    // The rebinding test relies on these: J starts out free while Jump holds Space and Pause holds
    // Escape, so J can first be given to Jump and then be refused to Pause.
    assets.WriteProject({"A"}, R"(, "bindings": [
      {"action": "Pause", "keys": ["Escape"]}, {"action": "Jump", "keys": ["Space"]}])");
    world.UseAssets(assets.dir);
    world.SpawnWith<PlayerPrefsManager>("Prefs");
    gm = world.SpawnWith<GameManager>("GameManager");
    pauseButton = world.Spawn("Pause");
    panel = world.Spawn("Panel");
    buttons = world.Spawn("Buttons", panel);
    GameObject* settingsPage = world.Spawn("Settings", panel);
    settingsPage->SetActive(false);
    settings = world.Add<SettingsScreen>(settingsPage);
    GameObject* controlsPage = world.Spawn("Controls", panel);
    controlsPage->SetActive(false);
    controls = world.Add<ControlsScreen>(controlsPage);
    menu = world.SpawnWith<PauseMenu>("Menu");
    menu->pauseButton = pauseButton;
    menu->menuPanel = panel;
    menu->buttons = buttons;
    menu->settingsScreen = settings;
    menu->controlsScreen = controls;
    // Nothing above switches the panel off, yet the tests start from the pause button alone: the
    // menu has hidden the panel by the end of this step, which therefore comes after its fields
    // are set.
    world.Step();
  }
  // Press and release get a step each, so the key is up again on return and a second Tap of the
  // same key counts as a new press.
  void Tap(const char* key) {
    Input::Current().QueueKey(key, true);
    world.Step();
    Input::Current().QueueKey(key, false);
    world.Step();
  }
  // What shows: the pause button, the panel, and which page of it.
  std::string Showing() const {
    std::string s = pauseButton->activeSelf() ? "button" : "";
    // A page keeps its own active flag while the panel is closed, so pages count only under an
    // open panel. Words are joined without a gap: button and menu together would read "buttonmenu"
    // and fail the comparison.
    if (panel->activeSelf()) {
      s += buttons->activeSelf() ? "menu" : "";
      s += settings->gameObject().activeSelf() ? "settings" : "";
      s += controls->gameObject().activeSelf() ? "controls" : "";
    }
    return s;
  }
  // Declared before the world and so destroyed after it: the asset directory's owner outlives the
  // world that uses it.
  test::TempAssets assets;
  test::SceneTestContext world{0.05f};
  GameManager* gm;
  GameObject *pauseButton, *panel, *buttons;
  SettingsScreen* settings;
  ControlsScreen* controls;
  PauseMenu* menu;
};

TEST(PauseMenuTest, EscapeOpensTheMenuGoesBackFromAScreenAndResumes) {
  MenuWorld m;
  EXPECT_EQ(m.Showing(), "button") << "while playing only the pause button";
  m.Tap("Escape");
  EXPECT_EQ(m.Showing(), "menu");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(m.gm->forceStopAudio);
  m.menu->OpenSettings();
  EXPECT_EQ(m.Showing(), "settings");
  // Time scale is 0 by now, so this also shows that the menu takes its keys in steps where game
  // time stands still.
  m.Tap("Escape");
  EXPECT_EQ(m.Showing(), "menu") << "Escape on a screen goes back to the menu";
  m.menu->OpenControls();
  EXPECT_EQ(m.Showing(), "controls");
  m.menu->Back();
  m.Tap("Escape");
  EXPECT_EQ(m.Showing(), "button");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(m.gm->forceStopAudio);
}

// Other canvases of the scene (mission panels, maps) sit above the HUD's; while the menu is open
// its canvas must draw and take the pointer above them all, and go back to its place after.
TEST(PauseMenuTest, TheOpenMenuIsAboveEveryOtherCanvas) {
  MenuWorld m;
  GameObject* hud = m.world.Spawn("HUD");
  auto* hudCanvas = m.world.Add<Canvas>(hud);
  GameObject* missions = m.world.Spawn("Missions");
  auto* missionCanvas = m.world.Add<Canvas>(missions);
  missionCanvas->sortingOrder = 5;
  // The menu moves under the HUD only after it was created, so Open() has to raise the canvas it
  // sits under at that moment. Order 0 against 5 puts the mission canvas last in RootCanvases(),
  // where the topmost one stands.
  m.menu->gameObject().SetParent(hud);
  m.world.Step();
  ASSERT_EQ(Canvas::RootCanvases().back(), missionCanvas);
  m.menu->Open();
  EXPECT_EQ(Canvas::RootCanvases().back(), hudCanvas) << "open: the menu's canvas is on top";
  m.menu->Open();  // a second open keeps the order it stored first
  m.menu->Resume();
  // Storing the order again on the second Open() would have kept the raised value, and Resume()
  // would then leave the HUD above the missions.
  EXPECT_EQ(hudCanvas->sortingOrder, 0) << "closed: back to its own order";
  EXPECT_EQ(Canvas::RootCanvases().back(), missionCanvas);
}

TEST(PauseMenuTest, AnUnpluggedControllerPausesTheGame) {
  MenuWorld m;
  Input::Current().NotePadRemoved();
  m.world.Step();
  EXPECT_EQ(m.Showing(), "menu");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  m.menu->OpenSettings();
  // A second removal tells two behaviours apart: opening the menu afresh would show "menu", while
  // leaving a paused game alone keeps "settings".
  Input::Current().NotePadRemoved();
  m.world.Step();
  EXPECT_EQ(m.Showing(), "settings") << "already paused: the player's page stays";
}

// While the controls page waits for a key, Escape only cancels the wait; a refused key says why.
TEST(PauseMenuTest, TheControlsPageTakesKeysBeforeThePauseMenu) {
  MenuWorld m;
  m.menu->Open();
  m.menu->OpenControls();
  m.world.Step();
  m.controls->BeginRebind("Jump", 0);
  // The wait gets a step of its own before the key goes down, here and in each rebinding below.
  m.world.Step();
  m.Tap("Escape");
  EXPECT_EQ(m.Showing(), "controls") << "the wait took the key";
  EXPECT_EQ(m.controls->message(), "Unchanged");
  m.controls->BeginRebind("Jump", 0);
  m.world.Step();
  m.Tap("J");
  EXPECT_EQ(m.controls->message(), "Jump: J");
  EXPECT_EQ(Input::Current().bindings().Find("Jump")->keys[0], KeyIndex("J"));
  m.controls->BeginRebind("Jump", 1);
  m.world.Step();
  m.Tap("Escape");
  EXPECT_EQ(m.controls->message(), "Unchanged");
  // J now sits in Jump's slot 0, so the check for a taken key has to look across actions, not just
  // at Pause's own slots.
  m.controls->BeginRebind("Pause", 1);
  m.world.Step();
  m.Tap("J");
  EXPECT_EQ(m.controls->message(), "Not changed: J is already bound to Jump");
  // The refusal ended the wait too: had it still been running, this Escape would only have
  // cancelled it and the controls page would remain.
  m.Tap("Escape");
  EXPECT_EQ(m.Showing(), "menu");
}

// Every action the game ships is said to be rebindable: each of its slots on the controls page
// takes a click, waits for a key, and binds the key pressed next.
TEST(PauseMenuTest, EverySlotOfTheGamesOwnBindingsTakesAClickAndAKey) {
  test::SceneTestContext world{0.05f};
  world.UseAssets(CAPE_SOURCE_DIR "/assets");
  world.SpawnWith<PlayerPrefsManager>("Prefs");
  GameObject* page = world.Spawn("Controls");
  page->SetActive(false);
  auto* controls = world.Add<ControlsScreen>(page);
  page->SetActive(true);
  world.Step();
  // A copy of the list, since the loop rebinds keys in the live bindings while it walks.
  const std::vector<BindingAction> actions = Input::Current().bindings().actions();
  ASSERT_FALSE(actions.empty());
  const int free = KeyIndex("F8");  // bound to nothing in the game
  for (const BindingAction& a : actions) {
    for (int slot = 0; slot < 3; ++slot) {
      SCOPED_TRACE(a.action + " slot " + std::to_string(slot));
      GameObject* o = page->FindChild(a.action + "/Slot" + std::to_string(slot));
      ASSERT_NE(o, nullptr);
      Button* b = o->GetComponent<Button>();
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(b->IsInteractable());
      b->Press();
      EXPECT_TRUE(controls->waiting()) << "the click was ignored";
      world.Step();
      // Copied before the key arrives, because the new key overwrites the slot and the old one is
      // needed to put it back.
      const std::vector<int> before = Input::Current().bindings().Find(a.action)->keys;
      Input::Current().QueueKey("F8", true);
      world.Step();
      Input::Current().QueueKey("F8", false);
      world.Step();
      EXPECT_EQ(controls->message(), a.label + ": F8");
      EXPECT_EQ(Input::Current().bindings().Find(a.action)->keys[slot], free);
      // Put the action back, so that F8 is free for the next.
      Input::Current().bindings().Rebind(a.action, slot, before[slot]);
    }
  }
}

TEST(PauseMenuTest, SettingsStepsApplyAndSave) {
  MenuWorld m;
  m.menu->Open();
  m.menu->OpenSettings();
  m.world.Step();
  EXPECT_EQ(m.settings->ValueOf("Master volume"), "100 %");
  EXPECT_TRUE(m.settings->Step("Master volume", -1));
  EXPECT_EQ(m.settings->ValueOf("Master volume"), "90 %");
  EXPECT_EQ(GameSettings::Load().masterVolume, 90) << "saved at once";
  EXPECT_TRUE(m.settings->Step("Shadows", -1));
  EXPECT_EQ(m.settings->ValueOf("Graphics quality"), "Custom") << "a graphics value of its own";
  // Switching shadows alone left a mix of values that counts as Custom; one step up from there
  // lands on High, which also sets shadows to On.
  EXPECT_TRUE(m.settings->Step("Graphics quality", 1));
  EXPECT_EQ(m.settings->ValueOf("Graphics quality"), "High");
  EXPECT_EQ(m.settings->ValueOf("Shadows"), "On");
  EXPECT_TRUE(m.settings->Step("Window size", 1));
  EXPECT_EQ(m.settings->ValueOf("Window size"), "1600 x 900");
  EXPECT_EQ(m.world.engine.app().display.width, 1600);
  EXPECT_FALSE(m.settings->Step("Colour", 1));
}

TEST(TouchControlsTest, ShownOnlyInTouchModeAtThePlayersSizeAndOpacity) {
  test::SceneTestContext world;
  auto* control = world.SpawnWith<GameControl>("Control");
  GameObject* set = world.Spawn("Controls");
  GameObject* button = world.Spawn("Jump", set);
  auto* touch = world.SpawnWith<TouchControls>("Touch");
  touch->controlSets = {set};
  touch->opacity = 0.5f;
  touch->size = 1.25f;
  control->controlMode = GameControl::Touch;
  world.Step();
  // The set was spawned without a CanvasGroup, so the one found here was added by the touch
  // controls.
  CanvasGroup* group = set->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.25f);
  control->controlMode = GameControl::Keyboard;
  world.Step();
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts) << "hidden controls take no pointer";
  EXPECT_TRUE(set->activeSelf()) << "the set's own flag stays with the vehicle sequence";
}

}  // namespace
}  // namespace cape
