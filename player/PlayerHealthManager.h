#pragma once
// The player's health and energy, shown on the HUD bars. It is the player's IDamageable: every
// attack (bullets, punches, blasts) hurts him through GetDamage, and reaching 0 health reports
// death once through `OnDie`. Energy is the laser's fuel: spending it forbids refilling until
// `regainAfterSeconds` have passed without spending.
//
// At start it also decides whether this playable character is the player: the one whose
// `characterIndex` + 1 is the saved "SelectedCharacter" stays and becomes the orbit camera's
// target, the others remove themselves. With no saved choice yet (0), character 0 stays, so
// a gameplay scene opened directly (a test, the demo) has a player.
#include "combat/IDamageable.h"
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"
#include "shell/PlayerPrefsManager.h"
#include "ui/GameplayUIHandler.h"

namespace cape {

class PlayerHealthManager : public Component, public IDamageable {
  CAPE_COMPONENT(PlayerHealthManager)
public:
  int characterIndex = 0;      // which playable character this object is (0-based)
  CallbackList OnDie;          // invoked once when health reaches 0
  bool isAlive = false;        // true from the first frame until death
  float maxHealth = 0;         // full health
  TemplateRef hitImpact;       // the effect attackers spawn on the player
  float maxEnergy = 0;         // full energy
  float regainAfterSeconds = 0;  // delay after the last spending before energy may refill

  const TemplateRef& damageEffect() const override { return hitImpact; }
  float GetCurrentHealth() const override { return health; }
  // Lowers health while alive (the attacker is not used); at 0 or below the player dies.
  void GetDamage(float _amount, Transform* _attacker) override;
  void ConsumeEnergy(float _amount);
  void RegainEnergy(float _amount);
  float GetEnergy() const { return currentEnergy; }

  void Start() override;
  void Update() override;

private:
  // Data-callable form of GetDamage (no attacker).
  void Damage(float amount) { GetDamage(amount, nullptr); }
  void ShowHealth();
  void ShowEnergy();

  float health = 0;
  float currentEnergy = 0;
  bool canRegain = false;
  float counter = 0;  // seconds since the last spending, counted up to regainAfterSeconds
  Ref<GameplayUIHandler> gameplayUI;
  Ref<PlayerPrefsManager> prefs;
};

}  // namespace cape
