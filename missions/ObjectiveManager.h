#pragma once
// One mission objective: announces itself when its object becomes active, reports completion
// through callback lists (at once or after a delay), and runs its trigger entries for colliders
// that enter, stay in or leave its trigger volume. What the objective means is all scene data.
#include <vector>

#include "missions/ObjectiveTrigger.h"
#include "platform/data/Reflection.h"

namespace cape {

class ObjectiveManager : public Component {
  CAPE_COMPONENT(ObjectiveManager)
public:
  CallbackList OnObjectiveAssigned;
  CallbackList OnObjectiveComplete;
  CallbackList OnObjectiveCompleteWithDelay;
  std::vector<ObjectiveTrigger> objectiveTriggerEvents;

  void StartObjective();
  void ObjectiveCompleted();
  // Invokes OnObjectiveCompleteWithDelay after `_delayTime` seconds of game time, when the
  // objective's object is active in the scene now; deactivating it ends the wait.
  void InvokeWithDelay(float _delayTime);

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

private:
  Routine DelaySequence(float seconds);
};

}  // namespace cape
