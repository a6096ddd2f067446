#pragma once
// The character screen of the main menu: pages through the playable characters (the children
// of one object), shows their stat bars, buys a locked one with coins, and grants coin rewards.
// Displaying an owned character makes it the chosen one ("SelectedCharacter" = index + 1); the
// chosen one carries a mark. A purchase short of coins says so on the screen.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

class CharacterSelectionBehaviour : public Component {
  CAPE_COMPONENT(CharacterSelectionBehaviour)
public:
  Ref<GameObject> charactersParentObject;  // its children, in order, are the characters
  Ref<GameObject> Thankyou;                // shown after a coin reward
  std::vector<Ref<GameObject>> charactersList;  // filled at start
  int currentIndex = 0;                    // the character on display
  Ref<GameObject> previousButtonObject, nextButtonObject;
  Ref<Image> speedBar, StrengthBar, heightBar;
  Ref<Button> characterBuyButton;
  Ref<Text> characterPriceText;
  Ref<Image> lockImage, UnlockIn;          // shown together while a locked character is on display
  Ref<PlayerPrefsManager> prefs;           // taken at start
  Ref<Text> coinText;
  Ref<Text> notEnoughText;                 // shown by a purchase short of coins, until the next page
  Ref<GameObject> selectedMark;            // shown while the chosen character is on display

  void Start() override;
  void HideAll();
  void DisplayCharacter();
  void DisplayCharacter(int index);
  void ShowPreviousCharacter();
  void ShowNextCharacter();
  void BuyCharacter();
  void coinads();
  void Rewardedvideovidnet();
  void tnakyouoff();

private:
  void SetupCharacterUIBars();
  Routine SetupCharacterUIBar(Ref<Image> bar, float value);
  int Saved(const std::string& key) const;
  void Save(const std::string& key, int value);
  std::string CharacterKey(int index) const;
  class CharacterDetails* DetailsAt(int index) const;
};

}  // namespace cape
