#pragma once
// Shows an alert while the internet cannot be reached (mobile data and a local network both
// count as reachable).
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

class internetChecker : public Component {
  CAPE_COMPONENT(internetChecker)
public:
  Ref<GameObject> AlertCanvas;  // the no-network alert

  void Update() override;
  void Quit();  // the alert's button
};

}  // namespace cape
