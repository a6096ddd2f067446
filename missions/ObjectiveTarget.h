#pragma once
// Ties an objective to things of the world that move or can be defeated: a fleeing car, a gang.
// While active, the objective's object keeps to the place of the first target still standing,
// so its trigger volume and its markers ride along with it; once every target is down (its
// damageable health at zero, or the target removed) OnTargetsDown runs, once per activation.
#include <vector>

#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"

namespace cape {

class ObjectiveTarget : public Component {
  CAPE_COMPONENT(ObjectiveTarget)
public:
  std::vector<Ref<GameObject>> targets;  // what the objective is about; each may carry an IDamageable
  bool followTargets = true;             // the objective's object moves to the first target standing
  CallbackList OnTargetsDown;            // every target is down

  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;

  // The first target not yet down, or nullptr when all are.
  GameObject* FirstStanding() const;

private:
  void Follow();
  int standing = 0;       // targets not yet down, as counted this frame
  bool reported = false;  // OnTargetsDown ran since the last activation
};

}  // namespace cape
