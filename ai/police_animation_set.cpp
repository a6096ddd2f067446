/*
 * Puts the object's animator into one state, named through the registered field, when the
 * component starts.
 */
#include "ai/police_animation_set.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(police_animation_set) { b.field("m_animation", &police_animation_set::m_animation); }

void police_animation_set::Start() {
  if (m_animation.empty()) return;
  // Without an Animator on this object the name has no effect.
  if (Animator* animator = GetComponent<Animator>()) animator->Play(m_animation, 0);
}

}  // namespace cape
