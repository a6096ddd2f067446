/*
 * Builds its list of characters from the children of one object, shows one at a time, and keeps
 * the page buttons, price, lock and stat bars in step with it. Ownership, the chosen character and
 * the coins live in the saved values, and the display is worked out again from them after a page
 * turn or a purchase. Start has to run first, because it takes the store and fills the list.
 * Without a store, Saved gives 0 and Save does nothing.
 */
#include "shell/CharacterSelectionBehaviour.h"

#include <algorithm>

#include "shell/CharacterDetails.h"
#include "shell/MainMenuUIHandler.h"

namespace cape {

CAPE_REGISTER(CharacterSelectionBehaviour) {
  b.field("charactersParentObject", &CharacterSelectionBehaviour::charactersParentObject);
  b.field("Thankyou", &CharacterSelectionBehaviour::Thankyou);
  b.state("charactersList", &CharacterSelectionBehaviour::charactersList);
  b.field("currentIndex", &CharacterSelectionBehaviour::currentIndex);
  b.field("previousButtonObject", &CharacterSelectionBehaviour::previousButtonObject);
  b.field("nextButtonObject", &CharacterSelectionBehaviour::nextButtonObject);
  b.field("speedBar", &CharacterSelectionBehaviour::speedBar);
  b.field("StrengthBar", &CharacterSelectionBehaviour::StrengthBar);
  b.field("heightBar", &CharacterSelectionBehaviour::heightBar);
  b.field("characterBuyButton", &CharacterSelectionBehaviour::characterBuyButton);
  b.field("characterPriceText", &CharacterSelectionBehaviour::characterPriceText);
  b.field("lockImage", &CharacterSelectionBehaviour::lockImage);
  b.field("UnlockIn", &CharacterSelectionBehaviour::UnlockIn);
  b.state("prefs", &CharacterSelectionBehaviour::prefs);
  b.field("coinText", &CharacterSelectionBehaviour::coinText);
  b.field("notEnoughText", &CharacterSelectionBehaviour::notEnoughText);
  b.field("selectedMark", &CharacterSelectionBehaviour::selectedMark);
  b.op("ShowPreviousCharacter", &CharacterSelectionBehaviour::ShowPreviousCharacter);
  b.op("ShowNextCharacter", &CharacterSelectionBehaviour::ShowNextCharacter);
  b.op("BuyCharacter", &CharacterSelectionBehaviour::BuyCharacter);
  b.op("coinads", &CharacterSelectionBehaviour::coinads);
  b.op("Rewardedvideovidnet", &CharacterSelectionBehaviour::Rewardedvideovidnet);
  b.op("tnakyouoff", &CharacterSelectionBehaviour::tnakyouoff);
  b.op("HideAll", &CharacterSelectionBehaviour::HideAll);
  // The cast picks the overload without an argument; the bare name would be ambiguous.
  b.op("DisplayCharacter", static_cast<void (CharacterSelectionBehaviour::*)()>(&CharacterSelectionBehaviour::DisplayCharacter));
}

namespace {
constexpr int kCoinReward = 500;
void SetShown(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

int CharacterSelectionBehaviour::Saved(const std::string& key) const { return prefs ? prefs->GetPrefs(key) : 0; }
void CharacterSelectionBehaviour::Save(const std::string& key, int value) {
  if (prefs) prefs->SetPrefs(key, value);
}
std::string CharacterSelectionBehaviour::CharacterKey(int index) const {
  return prefs ? prefs->CharacterKey(index) : "Character" + std::to_string(index);
}
// Null for an index outside the list, an emptied slot or an object without the component; callers
// take null as nothing to do.
CharacterDetails* CharacterSelectionBehaviour::DetailsAt(int index) const {
  if (index < 0 || index >= static_cast<int>(charactersList.size()) || !charactersList[index]) return nullptr;
  return charactersList[index]->GetComponent<CharacterDetails>();
}

void CharacterSelectionBehaviour::Start() {
  prefs = PlayerPrefsManager::Instance();
  charactersList.clear();
  if (charactersParentObject) {
    int i = 0;
    for (const auto& owned : charactersParentObject->children()) {
      GameObject* child = owned.get();
      // A child without CharacterDetails still takes an index. The saved keys follow this order,
      // so moving children around hands ownership to a different character.
      charactersList.push_back(child);
      // Saved before ownership is read on the next line, so the first character counts as owned
      // even on a fresh store.
      if (i == 0) Save(CharacterKey(0), 1);
      if (auto* d = child->GetComponent<CharacterDetails>()) d->owned = Saved(CharacterKey(i)) == 1;
      ++i;
    }
  }
  HideAll();
  if (charactersList.empty()) return;
  currentIndex = prefs ? prefs->SelectedCharacterIndex(static_cast<int>(charactersList.size())) : 0;
  DisplayCharacter(currentIndex);
}

void CharacterSelectionBehaviour::HideAll() {
  for (auto& c : charactersList) SetShown(c.get(), false);
}

// The stat bars are set up from currentIndex, not from `index`, so callers must bring currentIndex
// to the same value first.
void CharacterSelectionBehaviour::DisplayCharacter(int index) {
  if (index < 0 || index >= static_cast<int>(charactersList.size())) return;
  HideAll();
  SetShown(charactersList[index].get(), true);
  SetupCharacterUIBars();
  // The paging methods step currentIndex before its range is checked, so hiding the button at
  // either end is what holds it inside the list. With three characters, index 0 offers only next
  // and index 2 only previous.
  SetShown(previousButtonObject.get(), index > 0);
  SetShown(nextButtonObject.get(), index < static_cast<int>(charactersList.size()) - 1);
  const bool owned = Saved(CharacterKey(index)) == 1;
  if (owned) {
    // The stored number is one above the index (index 2 is saved as 3), which leaves 0 free to
    // mean that nothing is chosen.
    Save(prefs ? prefs->selectedCharacterString : "SelectedCharacter", index + 1);
  } else if (characterPriceText) {
    if (CharacterDetails* d = DetailsAt(index)) characterPriceText->text = std::to_string(d->price);
  }
  if (characterBuyButton) SetShown(&characterBuyButton->gameObject(), !owned);
  if (lockImage) SetShown(&lockImage->gameObject(), !owned);
  if (UnlockIn) SetShown(&UnlockIn->gameObject(), !owned);
  // Read after the save above, so an owned character gets its mark at once. A locked one leaves
  // the earlier choice in place and shows no mark.
  const int chosen = Saved(prefs ? prefs->selectedCharacterString : "SelectedCharacter");
  SetShown(selectedMark.get(), chosen == index + 1);
  // The amount in the message belonged to the last attempt to buy, so it must not stay up beside
  // another character.
  if (notEnoughText) SetShown(&notEnoughText->gameObject(), false);
}

void CharacterSelectionBehaviour::DisplayCharacter() {
  if (charactersList.empty()) return;
  DisplayCharacter(currentIndex);
  SetupCharacterUIBars();
}

void CharacterSelectionBehaviour::ShowPreviousCharacter() { DisplayCharacter(--currentIndex); }
void CharacterSelectionBehaviour::ShowNextCharacter() { DisplayCharacter(++currentIndex); }

void CharacterSelectionBehaviour::SetupCharacterUIBars() {
  CharacterDetails* d = DetailsAt(currentIndex);
  if (!d) return;
  StartCoroutine(SetupCharacterUIBar(speedBar, d->speed));
  StartCoroutine(SetupCharacterUIBar(StrengthBar, d->strength));
  StartCoroutine(SetupCharacterUIBar(heightBar, d->height));
}

// The bar is tested again on every round because it may be destroyed between frames. A value of 0
// leaves it empty without entering the loop.
Routine CharacterSelectionBehaviour::SetupCharacterUIBar(Ref<Image> bar, float value) {
  if (!bar) co_return;
  const float target = value / 100;
  bar->setFillAmount(0);
  // Halves the gap to just above the target each frame.
  while (bar && bar->fillAmount() < target) {
    // The extra 0.001 lets the loop end: halving the gap to the target itself would only creep
    // towards it. For a value of 80 the fill goes 0, 0.4005, 0.60075 and passes 0.8 on the tenth
    // step.
    bar->setFillAmount(bar->fillAmount() + (target + 0.001f - bar->fillAmount()) * 0.5f);
    co_await NextFrame();
  }
}

void CharacterSelectionBehaviour::BuyCharacter() {
  CharacterDetails* d = DetailsAt(currentIndex);
  if (!d) return;
  const std::string coins = prefs ? prefs->coinPrefName : "Coins";
  const int balance = Saved(coins);
  // A balance equal to the price is enough. With 500 coins and a price of 800 the message asks for
  // 300 more, and nothing is saved.
  if (balance < d->price) {
    Log::Info("Not Enough Money!");
    if (notEnoughText) {
      const int missing = d->price - balance;
      notEnoughText->text = "Not enough coins: you need " + std::to_string(missing) + " more";
      SetShown(&notEnoughText->gameObject(), true);
    }
    return;
  }
  Save(CharacterKey(currentIndex), 1);
  if (prefs) prefs->AddPrefs(coins, -d->price);  // one change to the store: another game's coins stay
  // Ownership must be saved before this call, which reads it back: the lock and buy button go away
  // and the new character becomes the chosen one.
  DisplayCharacter();
  // Read back from the store instead of set to true, so the flag stays false when there is no
  // store to hold the purchase.
  d->owned = Saved(CharacterKey(currentIndex)) == 1;
  if (auto* menu = GetComponentInParent<MainMenuUIHandler>(true)) menu->UpdateCoinUI();
}

void CharacterSelectionBehaviour::coinads() {
  const std::string coins = prefs ? prefs->coinPrefName : "Coins";
  if (prefs) prefs->AddPrefs(coins, kCoinReward);
  // Shows the total read back after the reward was added, so a balance of 200 appears as 700.
  if (coinText) coinText->text = std::to_string(Saved(coins));
  if (notEnoughText) SetShown(&notEnoughText->gameObject(), false);  // the balance it spoke of is gone
  SetShown(Thankyou.get(), true);
}

void CharacterSelectionBehaviour::Rewardedvideovidnet() { coinads(); }

void CharacterSelectionBehaviour::tnakyouoff() { SetShown(Thankyou.get(), false); }

}  // namespace cape
