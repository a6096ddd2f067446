/*
 * Turns the target by speed times frame time, so a speed of 2 over half a second adds 1 degree.
 */
#include "props/RotateCircle.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace cape {

CAPE_REGISTER(RotateCircle) {
  b.field("_Target", &RotateCircle::_Target);
  b.field("rotationSpeed", &RotateCircle::rotationSpeed);
}

void RotateCircle::Update() {
  if (Transform* t = _Target.get()) t->Rotate(Forward, rotationSpeed * Time::deltaTime(), Space::Self);
}

}  // namespace cape
