#pragma once
// Makes the animator of a police figure start in one named state (a stance of its own, for
// officers standing guard or posed in a scene).
#include <string>

#include "platform/data/Reflection.h"

namespace cape {

class police_animation_set : public Component {
  CAPE_COMPONENT(police_animation_set)
public:
  std::string m_animation;  // animator state to play at start ("" plays nothing)

  void Start() override;
};

}  // namespace cape
