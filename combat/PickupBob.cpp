/*
 * Moves the target along a sine around the local position taken in Start, which must therefore run
 * before the first Update.
 */
#include "combat/PickupBob.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(PickupBob) {
  b.field("target", &PickupBob::target);
  b.field("height", &PickupBob::height);
  b.field("period", &PickupBob::period);
  b.state("restPosition", &PickupBob::restPosition);
  b.state("phase", &PickupBob::phase);
}

void PickupBob::Start() {
  if (Transform* t = target.get()) restPosition = t->localPosition();
}

void PickupBob::Update() {
  Transform* t = target.get();
  if (!t || period <= 0) return;
  // The wrap keeps phase below period; with period 2, phase 0.5 gives sin(Pi/2) = 1, the full
  // height.
  phase = std::fmod(phase + Time::deltaTime(), period);
  t->setLocalPosition(restPosition + Up * (height * std::sin(2 * Pi * phase / period)));
}

}  // namespace cape
