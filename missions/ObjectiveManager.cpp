/*
 * Turns activation, completion calls and trigger contacts into callback lists. Enabling the object
 * announces the objective; completion is reported directly through ObjectiveCompleted or by a
 * coroutine after a wait. Trigger contacts take a separate path: the other collider's tag is
 * tested against each entry, and the matching ones run their list for that kind of contact.
 */
#include "missions/ObjectiveManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace cape {

CAPE_REGISTER(ObjectiveManager) {
  b.field("OnObjectiveAssigned", &ObjectiveManager::OnObjectiveAssigned);
  b.field("OnObjectiveComplete", &ObjectiveManager::OnObjectiveComplete);
  b.field("OnObjectiveCompleteWithDelay", &ObjectiveManager::OnObjectiveCompleteWithDelay);
  b.field("objectiveTriggerEvents", &ObjectiveManager::objectiveTriggerEvents);
  b.op("StartObjective", &ObjectiveManager::StartObjective);
  b.op("ObjectiveCompleted", &ObjectiveManager::ObjectiveCompleted);
  b.op("InvokeWithDelay", &ObjectiveManager::InvokeWithDelay);
}

// Runs the same list as OnEnable, so calling this on an objective that is already active announces
// it again.
void ObjectiveManager::StartObjective() { OnObjectiveAssigned.Invoke(); }

void ObjectiveManager::ObjectiveCompleted() {
  // An objective without completion calls reports nothing at all.
  if (OnObjectiveComplete.empty()) return;
  OnObjectiveComplete.Invoke();
  Log::Info("b_ok");
}

void ObjectiveManager::InvokeWithDelay(float _delayTime) {
  if (!gameObject().activeInHierarchy()) return;
  // Each call starts a wait of its own: two calls with 3 seconds invoke the list twice.
  StartCoroutine(DelaySequence(_delayTime));
}

Routine ObjectiveManager::DelaySequence(float seconds) {
  Log::Info("DELAY");
  co_await WaitForSeconds(seconds);
  OnObjectiveCompleteWithDelay.Invoke();
}

void ObjectiveManager::OnEnable() { OnObjectiveAssigned.Invoke(); }

void ObjectiveManager::OnTriggerEnter(Collider& other) {
  // A copy, so a callback that retags the other object does not change which later entries match.
  const std::string tag = other.gameObject().tag;
  for (std::size_t i = 0; i < objectiveTriggerEvents.size(); ++i) {
    const ObjectiveTrigger& e = objectiveTriggerEvents[i];
    if (!e.Matches(tag)) continue;
    e.OnTriggerEnter.Invoke();
    // Takes effect at the end of the frame: the remaining entries still run.
    if (e.destroyThisOnTrigger) Destroy(&gameObject());
  }
}

// Entries match as on entering, but destroyThisOnTrigger plays no part here or in OnTriggerExit.
void ObjectiveManager::OnTriggerStay(Collider& other) {
  const std::string tag = other.gameObject().tag;
  for (std::size_t i = 0; i < objectiveTriggerEvents.size(); ++i)
    if (objectiveTriggerEvents[i].Matches(tag)) objectiveTriggerEvents[i].OnTriggerStay.Invoke();
}

void ObjectiveManager::OnTriggerExit(Collider& other) {
  const std::string tag = other.gameObject().tag;
  for (std::size_t i = 0; i < objectiveTriggerEvents.size(); ++i)
    if (objectiveTriggerEvents[i].Matches(tag)) objectiveTriggerEvents[i].OnTriggerExit.Invoke();
}

}  // namespace cape
