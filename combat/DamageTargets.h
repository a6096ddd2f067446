#pragma once
// Where damage dealers find what they hurt: the IDamageable on an object, or on the nearest of
// its parents that carries one.
#include "combat/IDamageable.h"
#include "platform/core/GameObject.h"

namespace cape {

class DamageTargets {
public:
  // The first component of `object` that can be hurt, or nullptr.
  static IDamageable* On(GameObject& object);
  // On `object` itself, else on its nearest parent that carries one; nullptr when none does.
  static IDamageable* OnOrAbove(GameObject& object);
  // The component behind the interface (for references that must not dangle).
  static Component* ComponentOf(IDamageable* d) { return dynamic_cast<Component*>(d); }
};

}  // namespace cape
