/*
 * Finds what a hit can hurt by testing an object's components in order with dynamic_cast, passing
 * over disabled ones, and optionally climbing through its parents.
 */
#include "combat/IDamageable.h"

#include "platform/core/Component.h"

namespace cape {

IDamageable* IDamageable::On(const GameObject& object) {
  for (const auto& c : object.components())
    if (c && c->enabled())
      if (auto* d = dynamic_cast<IDamageable*>(c.get())) return d;
  return nullptr;
}

IDamageable* IDamageable::InParents(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (IDamageable* d = On(*o)) return d;
  return nullptr;
}

}  // namespace cape
