/*
 * Gives other code one place to reach the HUD's controls and displays, and updates those displays.
 * The coin text is refreshed each frame from prefsManager, while the stars, bars and centre
 * message change when their methods are called. The two message triggers share one label and one
 * coroutine, MessageSequence, which spreads the fade over many frames. GameUI hides and restores
 * the control sets held here around its full map.
 */
#include "ui/GameplayUIHandler.h"

#include "platform/ui/CanvasGroup.h"

namespace cape {

Ref<GameplayUIHandler> GameplayUIHandler::gameplayUI;

CAPE_REGISTER(GameplayUIHandler) {
  using H = GameplayUIHandler;
  b.stateFn("gameplayUI", [](const H&) { return gameplayUI; });
  b.field("playerControls", &H::playerControls);
  b.field("playerTouchField", &H::playerTouchField);
  b.field("playerJoystick", &H::playerJoystick);
  b.field("jumpButton", &H::jumpButton);
  b.field("playerSprintButton", &H::playerSprintButton);
  b.field("playerLaserAttackButton", &H::playerLaserAttackButton);
  b.field("playerAttackButton", &H::playerAttackButton);
  b.field("playerGrapplingButton", &H::playerGrapplingButton);
  b.field("weaponSwitchButton", &H::weaponSwitchButton);
  b.field("playerFireButton", &H::playerFireButton);
  b.field("weaponNameText", &H::weaponNameText);
  b.field("carControls", &H::carControls);
  b.field("heliControls", &H::heliControls);
  b.field("moveXZJoystick", &H::moveXZJoystick);
  b.field("moveYJoystick", &H::moveYJoystick);
  b.field("rotateYJoystick", &H::rotateYJoystick);
  b.field("carEnterButton", &H::carEnterButton);
  b.field("bikeEnterButton", &H::bikeEnterButton);
  b.field("heliEnterButton", &H::heliEnterButton);
  b.field("exitButton", &H::exitButton);
  b.field("HudObject", &H::HudObject);
  b.field("wantedLevelStars", &H::wantedLevelStars);
  b.field("playerHealthBar", &H::playerHealthBar);
  b.field("playerHealthBarImg", &H::playerHealthBarImg);
  b.field("playerEnergyBar", &H::playerEnergyBar);
  b.field("playerEnergyBarImg", &H::playerEnergyBarImg);
  b.field("colorHigh", &H::colorHigh);
  b.field("colorLow", &H::colorLow);
  b.field("missionCompleteText", &H::missionCompleteText);
  b.field("coinsText", &H::coinsText);
  b.state("prefsManager", &H::prefsManager);
  b.op("UpdateWantedLevelStars", &H::UpdateWantedLevelStars);
  b.op("UpdateHealthBar", &H::UpdateHealthBar);
  b.op("UpdateEnergyBar", &H::UpdateEnergyBar);
  b.op("TriggerMissionCompleteText", &H::TriggerMissionCompleteText);
  b.op("TriggerWastedText", &H::TriggerWastedText);
  b.op("on_canvas", &H::on_canvas);
  b.op("off_canvas", &H::off_canvas);
}

GameplayUIHandler* GameplayUIHandler::Instance() { return FindInstance(gameplayUI); }

void GameplayUIHandler::Start() {
  prefsManager = PlayerPrefsManager::Instance();
  // No index is below 0, so this hides all the stars, however the scene left them.
  UpdateWantedLevelStars(0);
}

void GameplayUIHandler::Update() {
  if (coinsText && prefsManager) coinsText->text = std::to_string(prefsManager->GetPrefs("Coins"));
}

void GameplayUIHandler::UpdateWantedLevelStars(int level) {
  // Level 2 turns on stars 0 and 1. A level above the number of stars shows them all, and zero or
  // less shows none; the index is cast to int because a negative level compared as unsigned would
  // count as huge.
  for (std::size_t i = 0; i < wantedLevelStars.size(); ++i)
    if (GameObject* star = wantedLevelStars[i].get()) star->SetActive(static_cast<int>(i) < level);
}

// Slider and image are each optional. The slider gets the value as passed in, and the clamping
// applies to the colour alone.
void GameplayUIHandler::UpdateBar(Slider* bar, Image* fill, float v, Color low, Color high) {
  if (bar) bar->SetValue(v);
  if (fill) fill->color = Lerp(low, high, v);  // Lerp clamps the fraction
}

void GameplayUIHandler::UpdateHealthBar(float v) { UpdateBar(playerHealthBar.get(), playerHealthBarImg.get(), v, colorLow, colorHigh); }
void GameplayUIHandler::UpdateEnergyBar(float v) { UpdateBar(playerEnergyBar.get(), playerEnergyBarImg.get(), v, colorLow, colorHigh); }

void GameplayUIHandler::TriggerMissionCompleteText(bool enable) { StartCoroutine(MessageSequence(enable, "Mission Passed!")); }
void GameplayUIHandler::TriggerWastedText(bool enable) { StartCoroutine(MessageSequence(enable, "Wasted!")); }

// The message is taken by value on purpose: the coroutine keeps its own copy, whereas a reference
// to the caller's temporary string would dangle once the coroutine is suspended.
Routine GameplayUIHandler::MessageSequence(bool enable, std::string message) {
  // This pointer is used just up to the first wait. After that the code goes back to
  // missionCompleteText and tests it each time, since the label may be destroyed between frames.
  Text* label = missionCompleteText.get();
  if (!label) co_return;
  label->text = message;
  label->gameObject().SetActive(true);
  Color c = label->color;
  if (enable) {
    // 5 % of the remaining gap per frame: 45 frames to pass 0.9, whatever the frame time.
    c.a = 0;
    label->color = c;
    // A step of 5 % of the gap gets ever smaller, so the loop relies on the jump to 1 once 0.9 is
    // passed.
    while (c.a < 1) {
      c.a = LerpUnclamped(c.a, 1.0f, 0.05f);
      if (missionCompleteText) missionCompleteText->color = c;
      if (c.a > 0.9f) c.a = 1;  // not applied: the label keeps the last alpha, just above 0.9
      co_await NextFrame();
    }
    co_return;
  }
  // From here on is the show-then-hide form; the fade starts after the wait.
  co_await WaitForSeconds(5);
  c.a = 1;
  if (missionCompleteText) missionCompleteText->color = c;
  // Alpha shrinks by 5 % per frame: 0.95, 0.9025 and so on, until the 45th step falls below 0.1.
  // There the label's object is switched off and the zero ends the loop, which shrinking alone
  // would take very long to do. As this counts frames, a higher frame rate makes the fade shorter.
  while (c.a > 0) {
    c.a = LerpUnclamped(c.a, 0.0f, 0.05f);
    if (missionCompleteText) missionCompleteText->color = c;
    if (c.a < 0.1f) {
      c.a = 0;
      if (missionCompleteText) missionCompleteText->gameObject().SetActive(false);
    }
    co_await NextFrame();
  }
}

void GameplayUIHandler::on_canvas() {
  if (auto* g = GetComponent<CanvasGroup>()) g->alpha = 1;
}

// Nothing but the alpha changes: the object is not deactivated, and the control sets keep their
// own active states. Without a CanvasGroup on this object the call does nothing.
void GameplayUIHandler::off_canvas() {
  if (auto* g = GetComponent<CanvasGroup>()) g->alpha = 0;
}

}  // namespace cape
