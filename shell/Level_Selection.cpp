/*
 * Opens the level buttons the player has reached and, on a click, saves the level's number and
 * loads the level loading scene. When the player arrives from a completed mission, a coroutine
 * started by Start holds the loading panel up, asks for an interstitial ad and then shows the mode
 * panel. The remaining methods show or hide panels, play the click sound or go back to the main
 * menu.
 */
#include "shell/Level_Selection.h"

#include "ads/MyAdsManager.h"
#include "missions/My_Level_Manager.h"
#include "shell/GameManager.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(Level_Selection) {
  b.field("Loading_pnel", &Level_Selection::Loading_pnel);
  b.field("button_panel", &Level_Selection::button_panel);
  b.field("Buttons", &Level_Selection::Buttons);
  b.field("buttonClickAudio", &Level_Selection::buttonClickAudio);
  b.state("audioSource", &Level_Selection::audioSource);
  b.state("unlockLevels", &Level_Selection::unlockLevels);
  b.field("Lockimages", &Level_Selection::Lockimages);
  b.field("GameMode", &Level_Selection::GameMode);
  b.field("unlockpanel", &Level_Selection::unlockpanel);
  b.op("click_level_btn", &Level_Selection::click_level_btn);
  b.op("click_back", &Level_Selection::click_back);
  b.op("PlayButtonAudio", &Level_Selection::PlayButtonAudio);
  b.op("Gamemodeon", &Level_Selection::Gamemodeon);
  b.op("GameModeOff", &Level_Selection::GameModeOff);
  b.op("unlockmsgon", &Level_Selection::unlockmsgon);
  b.op("unlockmsgoff", &Level_Selection::unlockmsgoff);
}

namespace {
constexpr int kLevelLoading = 6;
constexpr int kMainMenu = 1;
void Show(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void Level_Selection::Start() {
  // The player left a completed mission by its next button.
  if (My_Level_Manager::adoncomplete) {
    // A completed mission can leave the game frozen, so time is set running before the timed steps
    // of CompleteLoading begin.
    Time::setTimeScale(1);
    Show(Loading_pnel, true);
    StartCoroutine(CompleteLoading());
  }
  PlayerPrefsManager* prefs = PlayerPrefsManager::Instance();
  // The saved number counts the levels opened beyond the first: 0 opens one level, 3 opens four.
  // Without a store only the first is open.
  unlockLevels = (prefs ? prefs->GetPrefs("unlockLevels") : 0) + 1;
  // The loop stops at the shorter of the two lists, so a saved count above the number of buttons
  // is harmless. It only unlocks; later buttons keep the state the scene data gave them.
  for (std::size_t i = 0; i < static_cast<std::size_t>(unlockLevels) && i < Buttons.size() && i < Lockimages.size(); ++i) {
    if (Buttons[i]) Buttons[i]->interactable = true;
    Show(Lockimages[i], false);
  }
  // Made before FollowSoundSetting runs, because that call reaches only the sources that exist by
  // then.
  AudioSource* source = gameObject().AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = false;
  audioSource = source;
  FollowSoundSetting(prefs);
}

// Only ever turns sources off, and only once, from Start; with the sound on they stay as they
// were.
void Level_Selection::FollowSoundSetting(const PlayerPrefsManager* prefs) {
  // The screen has no game manager of its own: it keeps the saved sound setting itself, as the
  // menus do (before the first run has stored one, the sound is on). Off silences its music and
  // its click sounds.
  if (!prefs || prefs->GetPrefs("FirstRun") == 0 || prefs->GetPrefs(prefs->audioString) == 1) return;
  GameManager::AudioSourceVolume(0);
}

// The waits are fixed and do not depend on the ad: the mode panel comes up after 4.5 seconds even
// when there is no ads manager.
Routine Level_Selection::CompleteLoading() {
  co_await WaitForSeconds(2.5f);
  if (MyAdsManager* ads = MyAdsManager::Instance()) ads->ShowInterstitialAds();
  co_await WaitForSeconds(2);
  Show(Loading_pnel, false);
  Show(GameMode, true);
}

void Level_Selection::click_level_btn(int a) {
  Show(button_panel, false);
  // Saved before the load is requested, since the saved value is what carries the choice across
  // the scene change.
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance()) prefs->SetPrefs(prefs->currentLevelPrefName, a);
  Engine::Current().scenes().LoadScene(kLevelLoading);
}

void Level_Selection::click_back() {
  Show(button_panel, false);
  Show(Loading_pnel, true);
  Engine::Current().scenes().LoadScene(kMainMenu);
}

void Level_Selection::PlayButtonAudio() {
  // Start makes the source, so a call before that, or without a clip, does nothing.
  if (audioSource && buttonClickAudio) audioSource->PlayOneShot(buttonClickAudio);
}

void Level_Selection::Gamemodeon() { Show(GameMode, true); }
void Level_Selection::GameModeOff() { Show(GameMode, false); }
void Level_Selection::unlockmsgon() { Show(unlockpanel, true); }
void Level_Selection::unlockmsgoff() { Show(unlockpanel, false); }

}  // namespace cape
