/*
 * Adds the same turn on each Update, so the spin gets faster as the frame rate rises.
 */
#include "combat/PickupUIRotator.h"

#include "platform/core/Transform.h"

namespace cape {

CAPE_REGISTER(PickupUIRotator) {
  b.field("rotator", &PickupUIRotator::rotator);
  b.field("rotationSpeed", &PickupUIRotator::rotationSpeed);
}

void PickupUIRotator::Update() {
  if (Transform* t = rotator.get()) t->Rotate(Up, rotationSpeed, Space::World);
}

}  // namespace cape
