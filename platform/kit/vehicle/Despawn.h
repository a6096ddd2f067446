#pragma once
// Clears a city person or vehicle away once it is far from the traffic manager's view point
// (the camera in use), so that the traffic manager can bring a new one in near the player.
// A vehicle the player drives is never cleared; a traffic car stuck in traffic for the traffic
// manager's stuckClearAfter seconds is cleared wherever it is, once out of the camera's view. Police (`cop`) that are cleared are reported to
// the traffic manager's wanted status, one count per flag set, so new police can take their place.
#include "platform/data/Reflection.h"

namespace cape {

class Despawn : public Component {
  CAPE_COMPONENT(Despawn)
public:
  bool human = false;
  bool vehicle = false;
  bool cop = false;
  float clearDistance = 150;  // metres from the view point
  float checkInterval = 0.5f; // seconds between distance checks

  ~Despawn() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  float sinceCheck_ = 0;
};

}  // namespace cape
