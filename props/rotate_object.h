#pragma once
// Turns its object by a fixed angle about its own axes every frame. The amounts are per frame,
// so the spin follows the frame rate (a billboard turns twice as fast at 40 frames a second as
// at 20).
#include "platform/data/Reflection.h"

namespace cape {

class rotate_object : public Component {
  CAPE_COMPONENT(rotate_object)
public:
  float x = 0, y = 0, z = 0;  // degrees added about each own axis every frame

  void Update() override;
};

}  // namespace cape
