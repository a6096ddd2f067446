#include "player/PlayerHealthManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "shell/GameManager.h"

namespace cape {

CAPE_REGISTER(PlayerHealthManager) {
  using P = PlayerHealthManager;
  b.field("characterIndex", &P::characterIndex);
  b.field("OnDie", &P::OnDie);
  b.field("isAlive", &P::isAlive);
  b.field("maxHealth", &P::maxHealth);
  b.state("health", &P::health);
  b.field("hitImpact", &P::hitImpact);
  b.field("maxEnergy", &P::maxEnergy);
  b.state("currentEnergy", &P::currentEnergy);
  b.field("regainAfterSeconds", &P::regainAfterSeconds);
  b.state("canRegain", &P::canRegain);
  b.state("counter", &P::counter);
  b.state("gameplayUI", &P::gameplayUI);
  b.state("prefs", &P::prefs);
  b.op("GetDamage", &P::Damage);
  b.op("ConsumeEnergy", &P::ConsumeEnergy);
  b.op("RegainEnergy", &P::RegainEnergy);
}

void PlayerHealthManager::Start() {
  prefs = PlayerPrefsManager::Instance();
  // The scene holds one player character per playable character; a saved choice beyond them
  // reads as the nearest owned one. Nothing chosen yet (the main menu stores 1 on the first
  // visit): the first character plays.
  int characters = 0;
  for (const PlayerHealthManager* p : Engine::Current().FindObjectsOfType<PlayerHealthManager>(true))
    characters = std::max(characters, p->characterIndex + 1);
  const int selected = prefs ? prefs->SelectedCharacterIndex(characters) : 0;
  const bool chosen = selected == characterIndex;
  if (chosen) {
    if (GameManager* gm = GameManager::Instance())
      if (PlayerCamera* cam = gm->playercamera.get()) cam->target = &transform();
  } else {
    Destroy(&gameObject());  // at the end of the frame; the steps below still run
  }
  isAlive = true;
  health = maxHealth;
  currentEnergy = maxEnergy;
  gameplayUI = GameplayUIHandler::Instance();
  ShowHealth();
  ShowEnergy();
}

void PlayerHealthManager::Update() {
  if (counter < regainAfterSeconds) counter += Time::deltaTime();
  else canRegain = true;
}

void PlayerHealthManager::GetDamage(float amount, Transform*) {
  if (!isAlive) return;
  if (health > 0) {
    health -= amount;
    ShowHealth();  // the fraction may be negative; the bar clamps
  }
  if (health <= 0) {
    isAlive = false;
    OnDie.Invoke();
  }
}

void PlayerHealthManager::ConsumeEnergy(float amount) {
  if (currentEnergy > 0) {
    currentEnergy -= amount;
    ShowEnergy();
  } else {
    currentEnergy = 0;
  }
  canRegain = false;
  counter = 0;
}

void PlayerHealthManager::RegainEnergy(float amount) {
  if (!canRegain) return;
  currentEnergy = currentEnergy < maxEnergy ? currentEnergy + amount : maxEnergy;
  ShowEnergy();
}

void PlayerHealthManager::ShowHealth() {
  if (GameplayUIHandler* hud = gameplayUI.get()) hud->UpdateHealthBar(maxHealth != 0 ? health / maxHealth : 0);
}

void PlayerHealthManager::ShowEnergy() {
  if (GameplayUIHandler* hud = gameplayUI.get()) hud->UpdateEnergyBar(maxEnergy != 0 ? currentEnergy / maxEnergy : 0);
}

}  // namespace cape
