/*
 * Decides from a target's health and its root object's tag whether the crosshair marks a hit.
 */
#include "combat/PlayerHits.h"

#include "combat/IDamageable.h"
#include "platform/core/GameObject.h"
#include "ui/Crosshair.h"

namespace cape {

bool PlayerHits::Counts(const IDamageable& target) {
  if (target.GetCurrentHealth() <= 0) return false;  // a body or a wreck: nothing lands
  // A target that is no Component has no root to check, so it counts.
  const auto* component = dynamic_cast<const Component*>(&target);
  const Transform* root = component ? component->transform().root() : nullptr;
  return !(root && root->gameObject().CompareTag("Player"));
}

// Must run before the damage: after a killing blow health is 0 and nothing would show.
void PlayerHits::Landing(const IDamageable& target) {
  if (Counts(target)) Crosshair::MarkHit();
}

}  // namespace cape
