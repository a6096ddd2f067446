#pragma once
// A one-shot button: once armed it runs its callbacks on the first click and disappears.
// Handlers the scene data binds to the button are left alone.
#include "platform/core/Engine.h"
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"

namespace cape {

class ButtonEventsAssign : public Component {
  CAPE_COMPONENT(ButtonEventsAssign)
public:
  Ref<cape::Button> Button;
  CallbackList OnButtonClick;

  void AssignEvents();
  void RemoveEvents();

private:
  void Events();
};

}  // namespace cape
