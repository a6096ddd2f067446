#pragma once
// Where the player looks while armed: every frame it sets the weights of the animator's weapon
// layers (1: holding a gun; 2: the two-handed rifle pose and the reload) and eases the look-at
// weight towards them (30 % of the gap per frame; towards 0 while reloading); during the IK
// pass the chest and head turn towards `lookAtTransform` with that weight.
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"

namespace cape {

class WeaponManager;

class IK : public Component {
  CAPE_COMPONENT(IK)
public:
  float lookWeight = 0;            // current look-at weight, eased every frame
  Ref<Transform> lookAtTransform;  // the point to look at

  // Share of the remaining gap to the target weight closed per frame.
  static constexpr float kLookEase = 0.3f;

  void Start() override;
  void Update() override;
  void OnAnimatorIK(int layerIndex) override;

private:
  Ref<Animator> animator;
  Ref<WeaponManager> weaponManager;
};

}  // namespace cape
