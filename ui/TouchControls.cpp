/*
 * Pushes visibility, size and opacity onto the control panels on each Update, so a change to any
 * of them shows without a notification.
 */
#include "ui/TouchControls.h"

#include "platform/input/GameControl.h"
#include "platform/ui/CanvasGroup.h"

namespace cape {

CAPE_REGISTER(TouchControls) {
  b.field("controlSets", &TouchControls::controlSets);
  b.field("size", &TouchControls::size);
  b.field("opacity", &TouchControls::opacity);
  b.state("shown", &TouchControls::shown_);
}

void TouchControls::Update() {
  const GameControl* control = GameControl::Instance();
  // A scene without a GameControl counts as touch mode.
  shown_ = !control || control->controlMode == GameControl::Touch;
  const float scale = Clamp(size, 0.5f, 1.5f);
  for (const Ref<GameObject>& ref : controlSets) {
    GameObject* set = ref.get();
    if (!set) continue;
    CanvasGroup* group = set->GetComponent<CanvasGroup>();
    if (!group) group = set->AddComponent<CanvasGroup>();
    group->alpha = shown_ ? Clamp(opacity, 0.2f, 1.0f) : 0.0f;
    group->blocksRaycasts = shown_;
    group->interactable = shown_;
    // The scale goes on each child because scaling the set itself would also shift the controls'
    // positions.
    for (int i = 0; i < set->transform().childCount(); ++i)
      set->transform().GetChild(i)->setLocalScale(Vec3(scale, scale, 1));
  }
}

}  // namespace cape
