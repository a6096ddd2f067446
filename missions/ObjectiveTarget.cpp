/*
 * Moves an objective along with its first standing target and reports when none is left. Both the
 * physics step and the frame update follow the target; the update then counts those standing and
 * decides on the report.
 */
#include "missions/ObjectiveTarget.h"

#include "combat/IDamageable.h"
#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(ObjectiveTarget) {
  b.field("targets", &ObjectiveTarget::targets);
  b.field("followTargets", &ObjectiveTarget::followTargets);
  b.field("OnTargetsDown", &ObjectiveTarget::OnTargetsDown);
  b.state("standing", &ObjectiveTarget::standing);
  b.state("reported", &ObjectiveTarget::reported);
}

namespace {
bool IsDown(const GameObject* o) {
  if (!o) return true;  // removed from the scene
  const IDamageable* d = IDamageable::On(*o);
  // An object without an IDamageable counts as standing for as long as it exists.
  return d && d->GetCurrentHealth() <= 0;
}
}  // namespace

void ObjectiveTarget::OnEnable() { reported = false; }

GameObject* ObjectiveTarget::FirstStanding() const {
  for (const auto& t : targets)
    if (!IsDown(t.get())) return t.get();
  return nullptr;
}

void ObjectiveTarget::Follow() {
  if (!followTargets) return;
  // With no target standing, the objective stays at its last place.
  if (GameObject* t = FirstStanding()) transform().setPosition(t->transform().position());
}

// Before the physics step, so the trigger volume is tested where the target is now.
void ObjectiveTarget::FixedUpdate() { Follow(); }

void ObjectiveTarget::Update() {
  Follow();
  standing = 0;
  for (const auto& t : targets)
    if (!IsDown(t.get())) ++standing;
  // An empty target list never reports.
  if (standing > 0 || reported || targets.empty()) return;
  reported = true;
  OnTargetsDown.Invoke();
}

}  // namespace cape
