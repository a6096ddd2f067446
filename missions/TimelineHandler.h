#pragma once
// On the player character: takes the character's animator controller away while a timeline
// moves the body, and gives it back afterwards.
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

class TimelineHandler : public Component {
  CAPE_COMPONENT(TimelineHandler)
public:
  void Awake() override;
  // true: the timeline drives the body (no controller); false: the normal controller returns.
  // Nothing while the player's object is not active in the scene.
  void IsTimeLine(bool timeline);

  AnimatorControllerRef AnimatorController;  // the player's normal controller (scene data)

private:
  Ref<Animator> m_Animator;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
};

}  // namespace cape
