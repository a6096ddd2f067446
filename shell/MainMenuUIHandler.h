#pragma once
// The main menu's two pages, home and characters, and the coin balance on both.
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

  void Start() override;
  void GotoHome();
  void GotoCharacterSelection();
  void UpdateCoinUI();
  void PlayerChrpanel();
};

}  // namespace cape
