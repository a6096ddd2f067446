#pragma once
// Removes its object `seconds` of game time after its countdown begins: at once when the object
// first appears (`beginOnStart`), else when Begin() is called. The timed end of temporary things
// (effects, sounds, wrecks, spent projectiles) put in data.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class DestroyAfter : public Component {
  CAPE_COMPONENT(DestroyAfter)
public:
  NonNegativeFloat seconds{1};
  bool beginOnStart = true;

  void Start() override;
  // Starts the countdown (once).
  void Begin();

private:
  bool begun_ = false;
};

}  // namespace cape
