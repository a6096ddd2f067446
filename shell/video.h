#pragma once
// The intro screen: a short rendered look at the city behind a cover image that lifts after
// 1.5 s; at 5.5 s the main menu (build index 1) opens.
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

class video : public Component {
  CAPE_COMPONENT(video)
public:
  Ref<GameObject> bgimg;  // the cover image

  void Start() override;

private:
  Routine Play();
};

}  // namespace cape
