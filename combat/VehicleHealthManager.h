#pragma once
// The health of a vehicle. Below a quarter of its health it shows its fire and burns down by
// itself (0.1 per frame, whatever the frame time); at zero it explodes: the explosion effect
// rides on the wreck, the wreck is thrown up, the explosion is heard (the sound object
// "audioObj"), the body parts take the burnt material, whoever sits in it takes 5000 damage,
// the kill is reported and the wreck is removed 30 seconds later.
#include <vector>

#include "combat/IDamageable.h"
#include "platform/audio/AudioClip.h"
#include "platform/data/CallbackList.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/render/Material.h"

namespace cape {

class MeshRenderer;

class VehicleHealthManager : public Component, public IDamageable {
  CAPE_COMPONENT(VehicleHealthManager)
public:
  CallbackList OnDie;
  TemplateRef hitImpact;
  FloatInRange<1, 10000> maxHealth{100};  // starting health
  Ref<GameObject> fireEffect;  // required: hidden until the vehicle burns
  TemplateRef explosionEffect;
  AudioClipRef explosionSound;
  std::vector<Ref<MeshRenderer>> bodyParts;
  MaterialRef destroyedMaterial;

  void Start() override;
  void Update() override;

  const TemplateRef& damageEffect() const override { return hitImpact; }
  void GetDamage(float amount, Transform* attacker) override;
  float GetCurrentHealth() const override { return health; }
  // Data-callable form of GetDamage, without an attacker (tools, scripted scenes).
  void Damage(float amount) { GetDamage(amount, nullptr); }
  bool isAlive() const { return isAlive_; }

  // A struck car or bike is driven no more: its record's `driving` is cleared and its traffic
  // vehicle goes empty-and-on (the player's own ride excepted). Hits call it, and so does the
  // laser for any vehicle body it touches, with or without health.
  static void TakeOutOfTraffic(GameObject& vehicle);

  static constexpr float kFireShare = 0.25f;   // of maxHealth: below it the vehicle burns
  static constexpr float kBurnPerFrame = 0.1f;
  static constexpr float kOccupantDamage = 5000;
  static constexpr float kWreckRemovalDelay = 30;  // seconds

private:
  void AddExplosionEffect();
  void PlayDestroySound();
  void ChangeMaterial();
  void KillOccupant();
  void ShowFire(bool shown);

  bool isAlive_ = false;
  bool killedByCity_ = false;  // the last hit came from a city gun (see Bullet::FiredByCity)
  float health = 0;
};

}  // namespace cape
