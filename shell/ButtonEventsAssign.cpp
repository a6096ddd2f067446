/*
 * Arms a button with one runtime listener that runs the callbacks, then removes the runtime
 * listeners and hides the button; arming it again shows it once more.
 */
#include "shell/ButtonEventsAssign.h"

namespace cape {

CAPE_REGISTER(ButtonEventsAssign) {
  b.field("Button", &ButtonEventsAssign::Button);
  b.field("OnButtonClick", &ButtonEventsAssign::OnButtonClick);
  b.op("AssignEvents", &ButtonEventsAssign::AssignEvents);
  b.op("RemoveEvents", &ButtonEventsAssign::RemoveEvents);
}

void ButtonEventsAssign::AssignEvents() {
  if (!Button) return;
  Button->gameObject().SetActive(true);
  Button->onClick.RemoveAllListeners();  // the calls bound in the scene data stay
  // The listener may outlive this component, so it holds a reference it can test instead of a bare
  // this.
  Ref<ButtonEventsAssign> self(this);
  Button->onClick.AddListener([self] {
    if (self) self->Events();
  });
}

void ButtonEventsAssign::Events() {
  // Callbacks run before the removal, so a listener that one of them adds to this button is
  // removed too.
  OnButtonClick.Invoke();
  RemoveEvents();
  if (Button) Button->gameObject().SetActive(false);
}

void ButtonEventsAssign::RemoveEvents() {
  if (Button) Button->onClick.RemoveAllListeners();
}

}  // namespace cape
