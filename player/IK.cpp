/*
 * Update turns the animator's weapon and reload flags and the current gun type into layer weights,
 * then moves lookWeight towards its target. OnAnimatorIK applies that stored weight and changes
 * nothing itself.
 */
#include "player/IK.h"

#include "combat/WeaponManager.h"

namespace cape {

CAPE_REGISTER(IK) {
  b.field("lookWeight", &IK::lookWeight);
  b.field("lookAtTransform", &IK::lookAtTransform);
  b.state("animator", &IK::animator);
  b.state("weaponManager", &IK::weaponManager);
}

void IK::Start() {
  animator = GetComponent<Animator>();
  weaponManager = GetComponent<WeaponManager>();
}

void IK::Update() {
  Animator* a = animator.get();
  if (!a) return;
  const bool reloading = a->GetBool("isReloading");
  if (a->GetBool("isHoldingWeapon")) {
    const WeaponManager* wm = weaponManager.get();
    const bool rifle = wm && wm->currentGunType == GunType::Rifle;
    a->SetLayerWeight(2, reloading || rifle ? 1.0f : 0.0f);
    a->SetLayerWeight(1, 1);
  } else {
    a->SetLayerWeight(1, 0);
    a->SetLayerWeight(2, 0);
  }
  // Reads back the layer 1 weight set just above, so it must come after. With a gun held,
  // lookWeight runs 0, 0.3, 0.51 over successive frames.
  const float target = reloading ? 0.0f : a->GetLayerWeight(1);
  lookWeight = LerpF(lookWeight, target, kLookEase);
}

void IK::OnAnimatorIK(int) {
  Animator* a = animator.get();
  Transform* look = lookAtTransform.get();
  if (!a || !look) return;
  a->SetLookAtPosition(look->position());
  a->SetLookAtWeight(lookWeight, lookWeight);
}

}  // namespace cape
