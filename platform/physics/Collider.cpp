/*
 * Puts a collider into the current physics world when enabled, takes it out when disabled or
 * destroyed, and has the world sync where needed before answering for its body or bounds.
 */
#include "platform/physics/Collider.h"

#include <atomic>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

namespace {
// Atomic, so colliders constructed on different threads still get distinct ids.
std::atomic<std::uint64_t> gNextColliderId{1};
}

CAPE_REGISTER(Collider) {
  b.field("isTrigger", &Collider::isTrigger);
  b.field("friction", &Collider::friction);
  b.field("bounciness", &Collider::bounciness);
  b.stateFn("attachedRigidbody", [](const Collider& c) { return Ref<Rigidbody>(c.attachedRigidbody()); });
  b.stateFn("bounds", [](const Collider& c) { return c.bounds(); });
}

Collider::Collider() : id_(gNextColliderId++) {}

Collider::~Collider() {
  if (world_) world_->Remove(*this);
}

void Collider::OnEnable() { PhysicsWorld::Current().Add(*this); }

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!world_ || !proxy_) return nullptr;
  if (proxy_->needsResolve || !proxy_->placed) world_->SyncTransforms();
  // Tested again because the sync may have run since the first check.
  return proxy_ ? proxy_->body : nullptr;
}

Bounds Collider::bounds() const {
  if (!world_) return Bounds{transform().position(), Vec3(0.0f)};
  world_->impl().QuerySync();
  return world_->impl().BoundsOf(*this);
}

}  // namespace cape
