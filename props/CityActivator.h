#pragma once
// Switches the city environment on when its scene starts (the environment is kept inactive in
// the scene data so that loading screens stay light).
#include "platform/data/Reflection.h"

namespace cape {

class CityActivator : public Component {
  CAPE_COMPONENT(CityActivator)
public:
  Ref<GameObject> Environment;  // the city environment to switch on

  void Start() override;
};

}  // namespace cape
