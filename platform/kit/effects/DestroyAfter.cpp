/*
 * Start or the Begin operation passes the object to the engine's delayed Destroy; begun_ makes
 * later calls return early, so the countdown is neither restarted nor doubled.
 */
#include "platform/kit/effects/DestroyAfter.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(DestroyAfter) {
  b.field("seconds", &DestroyAfter::seconds);
  b.field("beginOnStart", &DestroyAfter::beginOnStart);
  b.state("begun", &DestroyAfter::begun_);
  b.op("Begin", &DestroyAfter::Begin);
}

void DestroyAfter::Start() {
  if (beginOnStart) Begin();
}

void DestroyAfter::Begin() {
  if (begun_) return;
  begun_ = true;
  Destroy(&gameObject(), seconds);
}

}  // namespace cape
