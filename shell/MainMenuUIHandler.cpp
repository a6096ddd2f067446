/*
 * Switches the main menu between its home and character pages by activating one parent object and
 * deactivating the other. Start fetches the saved values and the character list first, because
 * GotoHome, which it calls last, reads both. Going home also returns the character display to the
 * saved choice and rewrites the coin texts.
 */
#include "shell/MainMenuUIHandler.h"

#include <algorithm>

namespace cape {

CAPE_REGISTER(MainMenuUIHandler) {
  b.field("mainMenuParent", &MainMenuUIHandler::mainMenuParent);
  b.field("characterSelectionParent", &MainMenuUIHandler::characterSelectionParent);
  b.field("coinText", &MainMenuUIHandler::coinText);
  b.field("coinTextplayer", &MainMenuUIHandler::coinTextplayer);
  b.state("prefs", &MainMenuUIHandler::prefs);
  b.state("characterSelection", &MainMenuUIHandler::characterSelection);
  b.field("Character", &MainMenuUIHandler::Character);
  b.field("quitButton", &MainMenuUIHandler::quitButton);
  b.op("GotoHome", &MainMenuUIHandler::GotoHome);
  b.op("GotoCharacterSelection", &MainMenuUIHandler::GotoCharacterSelection);
  b.op("UpdateCoinUI", &MainMenuUIHandler::UpdateCoinUI);
  b.op("PlayerChrpanel", &MainMenuUIHandler::PlayerChrpanel);
}

bool MainMenuUIHandler::CanQuit() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}

void MainMenuUIHandler::Start() {
  prefs = PlayerPrefsManager::Instance();
  if (quitButton) quitButton->SetActive(CanQuit());
  characterSelection = GetComponentInChildren<CharacterSelectionBehaviour>();
  GotoHome();
}

void MainMenuUIHandler::GotoHome() {
  if (CharacterSelectionBehaviour* c = characterSelection.get()) {
    if (c->lockImage) c->lockImage->gameObject().SetActive(false);
    c->HideAll();
    // Drops a character that was only browsed to and goes back to the saved one. The saved value
    // is one-based: a stored 3 gives position 2 here. Without a manager the first position is
    // taken.
    c->currentIndex = prefs ? prefs->SelectedCharacterIndex(static_cast<int>(c->charactersList.size())) : 0;
    c->DisplayCharacter();
  }
  UpdateCoinUI();
  if (mainMenuParent) mainMenuParent->SetActive(true);
  if (characterSelectionParent) characterSelectionParent->SetActive(false);
}

// Leaves currentIndex alone, so the page opens on the position it last held, which right after
// GotoHome is the saved choice.
void MainMenuUIHandler::GotoCharacterSelection() {
  if (CharacterSelectionBehaviour* c = characterSelection.get()) {
    c->HideAll();
    c->DisplayCharacter();
  }
  if (mainMenuParent) mainMenuParent->SetActive(false);
  if (characterSelectionParent) characterSelectionParent->SetActive(true);
}

void MainMenuUIHandler::UpdateCoinUI() {
  // Without a manager both texts show 0.
  const std::string coins = std::to_string(prefs ? prefs->GetPrefs(prefs->coinPrefName) : 0);
  if (coinText) coinText->text = coins;
  if (coinTextplayer) coinTextplayer->text = coins;
}

void MainMenuUIHandler::PlayerChrpanel() {
  if (Character) Character->SetActive(true);
}

}  // namespace cape
