#pragma once
// The main menu's two pages, home and characters, and the coin balance on both. The home page's
// Quit button shows only where the game may close itself: a desktop build, not a browser page
// (a phone or a desktop browser keeps the page open).
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"
#include "shell/CharacterSelectionBehaviour.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

class MainMenuUIHandler : public Component {
  CAPE_COMPONENT(MainMenuUIHandler)
public:
  Ref<GameObject> mainMenuParent;
  Ref<GameObject> characterSelectionParent;
  Ref<Text> coinText, coinTextplayer;
  Ref<PlayerPrefsManager> prefs;                           // taken at start
  Ref<CharacterSelectionBehaviour> characterSelection;    // found at start on this object or below
  Ref<GameObject> Character;                               // shown by PlayerChrpanel
  Ref<GameObject> quitButton;                              // hidden at start where quitting is not ours

  // True in a build that runs as a program of its own (the desktop window, the runner); false
  // in the browser build.
  static bool CanQuit();

  void Start() override;
  void GotoHome();
  void GotoCharacterSelection();
  void UpdateCoinUI();
  void PlayerChrpanel();
};

}  // namespace cape
