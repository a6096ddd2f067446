/*
 * Folds the canvas groups from the top of the hierarchy down to an object into one Effect. Of
 * recurses to the parent first and then applies the object's own groups; a caller already walking
 * down the tree can use Apply per level and save the climb.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(CanvasGroup) {
  b.field("alpha", &CanvasGroup::alpha);
  b.field("interactable", &CanvasGroup::interactable);
  b.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  b.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::Effect CanvasGroup::Apply(const GameObject& o, const Effect& above) {
  Effect e = above;
  const TypeInfo* groupType = &CanvasGroup::StaticType();
  for (auto& c : o.components()) {
    if (&c->type() != groupType) continue;
    auto* g = static_cast<CanvasGroup*>(c.get());
    if (!g->enabled()) continue;
    // Drops what was folded so far before this group's own values go in: alpha 0.5 below another
    // 0.5 then gives 0.5, not 0.25.
    if (g->ignoreParentGroups) e = Effect{};
    e.alpha *= g->alpha;
    e.interactable = e.interactable && g->interactable;
    e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
  }
  return e;
}

CanvasGroup::Effect CanvasGroup::Of(const GameObject& o) {
  const Effect above = o.parent() ? Of(*o.parent()) : Effect{};
  return Apply(o, above);
}

}  // namespace cape
