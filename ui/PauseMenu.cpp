/*
 * Pauses and resumes the game around a menu that shows one page at a time. Open and Resume are its
 * two ends: each tells the game manager, swaps the pause button with the panel and raises or
 * lowers the root canvas, while Show picks the page. Update turns the Pause binding and an
 * unplugged pad into those calls. Restart and MainMenu close the menu first and then load a scene.
 */
#include "ui/PauseMenu.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiNavigation.h"
#include "shell/GameManager.h"
#include "ui/ControlsScreen.h"
#include "ui/SettingsScreen.h"

namespace cape {

CAPE_REGISTER(PauseMenu) {
  b.field("pauseButton", &PauseMenu::pauseButton);
  b.field("menuPanel", &PauseMenu::menuPanel);
  b.field("buttons", &PauseMenu::buttons);
  b.field("settingsScreen", &PauseMenu::settingsScreen);
  b.field("controlsScreen", &PauseMenu::controlsScreen);
  b.state("open", &PauseMenu::open_);
  b.state("padsRemoved", &PauseMenu::padsRemoved_);
  b.op("Open", &PauseMenu::Open);
  b.op("Resume", &PauseMenu::Resume);
  b.op("OpenSettings", &PauseMenu::OpenSettings);
  b.op("OpenControls", &PauseMenu::OpenControls);
  b.op("Back", &PauseMenu::Back);
  b.op("Restart", &PauseMenu::Restart);
  b.op("MainMenu", &PauseMenu::MainMenu);
}

void PauseMenu::Start() {
  open_ = false;
  // The count is taken as it stands, so pads pulled out before this scene began do not open the
  // menu.
  padsRemoved_ = Input::Current().padsRemoved();
  if (menuPanel) menuPanel->SetActive(false);
  if (pauseButton) pauseButton->SetActive(true);
}

// A null page matches none of the three, which is how Resume hides them all.
void PauseMenu::Show(GameObject* page) {
  if (buttons) buttons->SetActive(page == buttons.get());
  if (settingsScreen) settingsScreen->gameObject().SetActive(settingsScreen && page == &settingsScreen->gameObject());
  if (controlsScreen) controlsScreen->gameObject().SetActive(controlsScreen && page == &controlsScreen->gameObject());
}

void PauseMenu::Open() {
  if (GameManager* gm = GameManager::Instance()) gm->Pause(true);
  open_ = true;
  RaiseCanvas(true);
  if (pauseButton) pauseButton->SetActive(false);
  if (menuPanel) menuPanel->SetActive(true);
  Show(buttons.get());
}

void PauseMenu::Resume() {
  open_ = false;
  RaiseCanvas(false);
  Show(nullptr);
  if (menuPanel) menuPanel->SetActive(false);
  if (pauseButton) pauseButton->SetActive(true);
  if (GameManager* gm = GameManager::Instance()) gm->Pause(false);
}

void PauseMenu::RaiseCanvas(bool raise) {
  constexpr int kOnTop = 1000;
  Canvas* root = nullptr;
  // Each search goes on from the parent of the canvas just found, so the last one kept is the
  // outermost.
  for (Canvas* c = GetComponentInParent<Canvas>(true); c; c = c->gameObject().parent()
                                                             ? c->gameObject().parent()->GetComponentInParent<Canvas>(true)
                                                             : nullptr)
    root = c;
  // The second test protects the saved order: without it, opening twice on a canvas of order 5
  // would save 1000, and closing would leave it there.
  if (!root || raise == raised_) return;
  if (raise) {
    canvasOrder_ = root->sortingOrder;
    // A canvas already above the limit keeps its order: 5 becomes 1000, 1200 stays 1200.
    root->sortingOrder = std::max(root->sortingOrder, kOnTop);
  } else {
    root->sortingOrder = canvasOrder_;
  }
  raised_ = raise;
}

void PauseMenu::OpenSettings() {
  if (settingsScreen) Show(&settingsScreen->gameObject());
}

void PauseMenu::OpenControls() {
  if (controlsScreen) Show(&controlsScreen->gameObject());
}

void PauseMenu::Back() { Show(buttons.get()); }

void PauseMenu::Restart() {
  Scene* active = Engine::Current().scenes().activeScene();
  const int index = active ? active->buildIndex() : 0;
  // The pause is lifted before the load is asked for; the index was read while the scene was still
  // untouched.
  Resume();
  if (GameManager* gm = GameManager::Instance()) gm->LoadScene(index);
}

void PauseMenu::MainMenu() {
  const BuildScene* menu = Engine::Current().scenes().FindBuildScene("MainMenu");
  const int index = menu ? menu->index : 0;
  Resume();
  if (GameManager* gm = GameManager::Instance()) gm->LoadScene(index);
}

void PauseMenu::Update() {
  Input& input = Input::Current();
  if (input.padsRemoved() != padsRemoved_) {
    // Stored even while the menu is open, so the same removal does not open it again after
    // closing. The return below keeps a Pause press in this frame from closing what was just
    // opened.
    padsRemoved_ = input.padsRemoved();
    if (!open_) Open();
    return;
  }
  if (!Input::GetButtonDown("Pause")) return;
  // The same key closed a panel's own cancel button this frame (a full-screen ad, the full map).
  if (const UiNavigation* nav = UiNavigation::Current(); nav && nav->cancelConsumed()) return;
  const bool onScreen = (settingsScreen && settingsScreen->gameObject().activeSelf()) ||
                        (controlsScreen && controlsScreen->gameObject().activeSelf());
  // While the visible controls screen is busy the press is dropped, so it neither goes back nor
  // resumes.
  if (controlsScreen && controlsScreen->gameObject().activeInHierarchy() && controlsScreen->busy()) return;
  if (!open_) Open();
  else if (onScreen) Back();
  else Resume();
}

}  // namespace cape
