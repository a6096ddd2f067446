/*
 * Finds what can be hurt by testing components in list order with dynamic_cast, then climbing
 * parent by parent.
 */
#include "combat/DamageTargets.h"

namespace cape {

IDamageable* DamageTargets::On(GameObject& object) {
  for (auto& c : object.components())
    if (auto* d = dynamic_cast<IDamageable*>(c.get())) return d;
  return nullptr;
}

IDamageable* DamageTargets::OnOrAbove(GameObject& object) {
  for (GameObject* g = &object; g; g = g->parent())
    if (IDamageable* d = On(*g)) return d;
  return nullptr;
}

}  // namespace cape
