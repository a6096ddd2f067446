#pragma once
// The mode screen: on to the difficulty loading screen, back to the main menu, or the
// environment page.
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

class Diffcultmode : public Component {
  CAPE_COMPONENT(Diffcultmode)
public:
  Ref<GameObject> EnvSelection;  // the environment page

  void modeSelection();
  void BackButton();
  void Envmode();
};

}  // namespace cape
