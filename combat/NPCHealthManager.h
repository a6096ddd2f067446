#pragma once
// The health of a person of the city (pedestrians and police officers). Each hit that lands
// turns the person to face the attacker and plays "HitReaction"; at zero the death steps drop
// 0..3 cash pickups, report the kill and remove the body 15 seconds later. Die() hands the
// skeleton under `root` to physics (a ragdoll) and plays a death cry; a vehicle (tag
// "Vehicle") moving faster than 10 m/s into the person kills it outright and calls Die().
//
// Die() acts once: the run-over path reaches it right after the death steps, which the
// person's OnDie (bound to Die in the data) has already taken there.
#include <vector>

#include "combat/IDamageable.h"
#include "platform/audio/AudioClip.h"
#include "platform/data/CallbackList.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class Animator;

class NPCHealthManager : public Component, public IDamageable {
  CAPE_COMPONENT(NPCHealthManager)
public:
  Ref<Transform> root;                    // top of the ragdoll skeleton
  std::vector<AudioClipRef> deathSoundClips;
  TemplateRef hitImpact;
  CallbackList OnDie;
  CallbackList OnGetDamage;
  FloatInRange<1, 1000> maxHealth{100};  // starting health
  TemplateRef cashPickup;

  void Start() override;
  void OnCollisionEnter(const Collision& collision) override;

  const TemplateRef& damageEffect() const override { return hitImpact; }
  void GetDamage(float amount, Transform* attacker) override;
  float GetCurrentHealth() const override { return health; }
  // Data-callable form of GetDamage, without an attacker (tools, scripted scenes).
  void Damage(float amount) { GetDamage(amount, nullptr); }

  // Switches the body to a ragdoll and plays a death cry (once).
  void Die();
  bool isAlive() const { return isAlive_; }
  bool ragdolled() const { return ragdolled_; }

  // Above this speed (m/s) a vehicle that hits the person kills it.
  static constexpr float kRunOverSpeed = 10;
  static constexpr float kBodyRemovalDelay = 15;  // seconds after death

private:
  void DisableRagdoll(bool active);
  void DeathSteps();

  bool isAlive_ = false;
  bool killedByCity_ = false;  // the last hit came from a city gun (see Bullet::FiredByCity)
  float health = 0;
  Ref<Animator> animator;
  bool ragdolled_ = false;
  int cashDropped_ = 0;  // pickups dropped at death
};

}  // namespace cape
