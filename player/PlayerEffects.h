#pragma once
// The wind around the player while he moves fast: during a grapple pull, while gliding, and
// while sprinting on the ground. Decided every frame from the animator.
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/render/ParticleSystem.h"

namespace cape {

class PlayerEffects : public Component {
  CAPE_COMPONENT(PlayerEffects)
public:
  Ref<ParticleSystem> fastRunWindEffect;

  void Start() override;
  void Update() override;

private:
  Ref<Animator> animator;
};

}  // namespace cape
