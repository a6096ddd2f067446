/*
 * Finds the Animator once in Awake, and lets IsTimeLine swap its controller between none and the
 * one from the scene data.
 */
#include "missions/TimelineHandler.h"

#include "platform/core/Log.h"

namespace cape {

CAPE_REGISTER(TimelineHandler) {
  b.field("AnimatorController", &TimelineHandler::AnimatorController);
  b.state("m_Animator", &TimelineHandler::m_Animator);
  b.state("collider", &TimelineHandler::collider);
  b.state("rigidbody", &TimelineHandler::rigidbody);
  b.op("IsTimeLine", &TimelineHandler::IsTimeLine);
}

void TimelineHandler::Awake() {
  m_Animator = GetComponent<Animator>();
  collider = GetComponent<Collider>();
  rigidbody = GetComponent<Rigidbody>();
}

void TimelineHandler::IsTimeLine(bool timeline) {
  if (!gameObject().activeInHierarchy()) return;
  if (!m_Animator) return;
  if (timeline) {
    // Dropping the controller clears the layers but keeps the parameter values, so bools and
    // floats carry over when it returns, while the states start again from their defaults.
    m_Animator->set_runtimeAnimatorController({});
    Log::Info("Null Animator");
  } else {
    m_Animator->set_runtimeAnimatorController(AnimatorController);
  }
}

}  // namespace cape
