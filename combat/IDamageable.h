#pragma once
// Everything that can be hurt: the player, the people and the vehicles of the city. Damage
// dealers look for it on the object they strike (and, for some, on its parents).
#include "platform/core/Transform.h"
#include "platform/data/Template.h"

namespace cape {

class IDamageable {
public:
  virtual ~IDamageable() = default;
  // The effect to spawn where a hit lands (the implementer's `hitImpact`); may be empty.
  virtual TemplateRef damageEffect() const = 0;
  // Lowers health by `amount` while alive and runs the hit and death reactions; `attacker` is
  // the transform of whatever dealt the damage.
  virtual void GetDamage(float amount, Transform* attacker) = 0;
  virtual float GetCurrentHealth() const = 0;
};

}  // namespace cape
