/*
 * Drives the alpha of the object's canvas group from elapsed_, which OnEnable sets back to zero
 * and Update advances until it reaches seconds. Group adds the component if the object has none.
 */
#include "platform/ui/FadeIn.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace cape {

CAPE_REGISTER(FadeIn) {
  b.field("seconds", &FadeIn::seconds);
  b.state("elapsed", &FadeIn::elapsed_);
}

CanvasGroup* FadeIn::Group() {
  CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
  return group ? group : gameObject().AddComponent<CanvasGroup>();
}

void FadeIn::OnEnable() {
  elapsed_ = 0;
  Group()->alpha = seconds.value > 0 ? 0.0f : 1.0f;
}

void FadeIn::Update() {
  if (elapsed_ >= seconds.value) return;
  elapsed_ += Time::unscaledDeltaTime();
  // The last step may overshoot: 0.25 of 0.2 seconds is 1.25, capped to 1.
  Group()->alpha = seconds.value > 0 ? std::min(1.0f, elapsed_ / seconds.value) : 1.0f;
}

}  // namespace cape
