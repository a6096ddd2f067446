#pragma once
// The player's locomotion input: turns the HUD joystick (touch) or the keyboard axes, and the
// "Jump" and "Sprint" buttons, into move requests of the character controller on the same
// object, relative to the main camera. A "Jump" press is latched every frame and consumed by the
// next physics step, so a press between two steps gives exactly one jump.
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/kit/character/ThirdPersonCharacter.h"

namespace cape {

class ThirdPersonUserControl : public Component {
  CAPE_COMPONENT(ThirdPersonUserControl)
public:
  // All taken or computed at run time; none is set from data.
  Ref<ThirdPersonCharacter> m_Character;  // on the same object
  Ref<Transform> m_Cam;                   // the main camera's transform; empty: world axes
  Vec3 m_CamForward{0.0f};  // camera forward flattened onto the ground plane, unit length
  Vec3 m_Move{0.0f};        // world-space move request of this physics step (not clamped)
  bool m_Jump = false;      // "Jump" pressed since the last physics step
  bool isSprinting = false; // "Sprint" held and no weapon held
  Ref<Animator> animator;   // on the same object
  float h = 0, v = 0;       // horizontal and vertical input of this physics step

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
};

}  // namespace cape
