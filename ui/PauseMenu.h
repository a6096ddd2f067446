#pragma once
// The HUD's pause button and the pause menu. While playing only `pauseButton` shows; the button,
// the "Pause" binding (Escape, the pad's Start) or a call of Open pause the game through the
// game manager and show `menuPanel` with its buttons (`buttons`: resume, settings, controls,
// restart, main menu). Settings and controls open their screens in place of the buttons; the
// "Pause" binding or Back returns to the buttons, and from there resumes. A game controller
// unplugged while playing opens the menu too, so the game waits for the player.
#include "platform/data/Reflection.h"

namespace cape {

class SettingsScreen;
class ControlsScreen;

class PauseMenu : public Component {
  CAPE_COMPONENT(PauseMenu)
public:
  Ref<GameObject> pauseButton;  // shown while playing
  Ref<GameObject> menuPanel;    // shown while paused
  Ref<GameObject> buttons;      // the menu's own buttons, inside menuPanel
  Ref<SettingsScreen> settingsScreen;
  Ref<ControlsScreen> controlsScreen;

  bool isOpen() const { return open_; }

  void Open();
  void Resume();
  void OpenSettings();
  void OpenControls();
  // From a screen back to the menu's buttons.
  void Back();
  // Plays the scene again from its start (at once, not after the game manager's delay).
  void Restart();
  // The main menu ("MainMenu" of the build list; build index 0 while the build has none).
  void MainMenu();

  void Start() override;
  void Update() override;

private:
  void Show(GameObject* page);
  // While open, the menu's root canvas draws and takes the pointer above every other canvas
  // (mission panels, maps, cutscene bars), and goes back to its own order on closing.
  void RaiseCanvas(bool raise);
  bool open_ = false;
  int canvasOrder_ = 0;    // the root canvas's own sortingOrder while raised
  bool raised_ = false;
  int padsRemoved_ = 0;  // Input::padsRemoved() as last seen
};

}  // namespace cape
