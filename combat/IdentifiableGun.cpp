/*
 * Looks up the object tagged "Player", keeps the reference, and each frame destroys its own object
 * once the distance between them exceeds the limit.
 */
#include "combat/IdentifiableGun.h"

#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(IdentifiableGun) {
  b.field("weaponName", &IdentifiableGun::weaponName);
  b.field("totalBullets", &IdentifiableGun::totalBullets);
  b.field("bulletsInCurrentMag", &IdentifiableGun::bulletsInCurrentMag);
  b.field("destroyDistance", &IdentifiableGun::destroyDistance);
  b.state("playerTransform", &IdentifiableGun::playerTransform);
}

void IdentifiableGun::Update() {
  // Retried each frame while the reference is empty; with no player found, nothing is removed.
  if (!playerTransform)
    if (GameObject* player = Engine::Current().FindWithTag("Player")) playerTransform = &player->transform();
  if (Transform* player = playerTransform.get())
    if (Distance(transform().position(), player->position()) > destroyDistance) Destroy(&gameObject());
}

}  // namespace cape
