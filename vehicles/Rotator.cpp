/*
 * Keeps one speed shared by the whole list of rotors, stepped and applied in the same Rotate call.
 * Movement makes that call every frame and then reads the speed to decide on flight.
 */
#include "vehicles/Rotator.h"

#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(Rotator) {
  b.field("fans", &Rotator::fans);
  b.field("currentRotationSpeed", &Rotator::currentRotationSpeed);
  b.field("isTimeLine", &Rotator::isTimeLine);
  b.op("Rotate", &Rotator::Rotate);
}

// Discards a speed loaded through the registered field, so rotors start from rest.
void Rotator::Start() { currentRotationSpeed = 0; }

void Rotator::Update() {
  if (isTimeLine) Rotate(true, 30);
}

void Rotator::Rotate(bool value, float speed) {
  // A fixed step per call (per frame), not per second.
  if (value) {
    if (currentRotationSpeed < speed) currentRotationSpeed += 0.2f;
  } else if (currentRotationSpeed > 0) {
    currentRotationSpeed -= 0.2f;
  }
  const float dt = Time::deltaTime();
  // At speed 30 a unit axis gives 300 degrees per second; entries without a transform are skipped.
  for (const FanSettings& f : fans)
    if (Transform* t = f.fan.get()) t->Rotate(f.rotationDirection * currentRotationSpeed * 10.0f * dt, Space::Self);
}

}  // namespace cape
