/*
 * Tracks whether a component's enable callback has been delivered, and hands coroutines and
 * delayed calls to the current engine, which keeps them with the component as owner. A change of
 * the enabled flag leads to callbacks only while the object is active in its hierarchy. The
 * destructor takes the component out of the engine's list.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cape {

Component::~Component() {
  // A component can outlive the engine, and Current() would throw then, so the lookup here accepts
  // null.
  if (inWorld_)
    if (Engine* e = Engine::CurrentOrNull()) e->UnregisterComponent(*this);
}

Transform& Component::transform() const { return owner_->transform(); }

bool Component::CompareTag(const std::string& tag) const { return owner_->tag == tag; }

void Component::set_enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!owner_ || !owner_->activeInHierarchy()) return;
  if (value && !enabledCalled_) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    // Set before OnEnable runs, so that an OnEnable which disables its own component still gets
    // the matching OnDisable.
    enabledCalled_ = true;
    Engine::Current().QueueStart(*this);
    OnEnable();
  } else if (!value && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  // Like a routine of an inactive object, one started there ends at once.
  if (!owner_ || !owner_->activeInHierarchy()) return 0;
  return Engine::Current().StartRoutine(*this, std::move(routine));
}
RoutineId Component::StartPausableCoroutine(Routine routine) {
  if (!owner_ || !owner_->activeInHierarchy()) return 0;
  return Engine::Current().StartRoutine(*this, std::move(routine), true);
}
void Component::StopCoroutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Component::StopAllCoroutines() { Engine::Current().StopRoutines(*this); }

void Component::Invoke(std::function<void()> fn, float delaySeconds, float repeatSeconds) {
  Engine::Current().AddInvoke(*this, std::move(fn), delaySeconds, repeatSeconds);
}
void Component::CancelInvoke() { Engine::Current().CancelInvokes(*this); }
bool Component::IsInvoking() const { return Engine::Current().HasInvokes(*this); }

}  // namespace cape
