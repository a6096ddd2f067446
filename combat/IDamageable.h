#pragma once
// Everything that can be hurt: the player, city people, vehicles. Damage dealers (bullets,
// punches, the laser, blasts) look for it on the object they strike and, where their rules say
// so, on its parents, and hurt it through the one call below.
#include "platform/core/GameObject.h"
#include "platform/data/Template.h"

namespace cape {

class Transform;

class IDamageable {
public:
  virtual ~IDamageable() = default;

  // The effect that attackers spawn where a hit lands (the implementer's `hitImpact`); may be empty.
  virtual const TemplateRef& damageEffect() const = 0;
  // Lowers health by `amount` while alive and runs the hit and death reactions. `attacker` is
  // the transform of whatever dealt the damage (a projectile, a fist, a blast); may be null.
  virtual void GetDamage(float amount, Transform* attacker) = 0;
  virtual float GetCurrentHealth() const = 0;

  // The first enabled component of `object` that is damageable, or nullptr.
  static IDamageable* On(const GameObject& object);
  // The same on `object`, else on its nearest parent that has one.
  static IDamageable* InParents(const GameObject& object);
};

}  // namespace cape
