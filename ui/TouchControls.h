#pragma once
// The HUD's on-screen touch controls as a whole: shown only while the game is steered by touch
// (the control mode, platform/input/GameControl.h), at the player's size and opacity. Each
// frame every object of `controlSets` gets a canvas group (added when it has none) whose alpha
// is `opacity` in touch mode and 0 otherwise, taking and passing no pointer in the keyboard
// mode; the direct children of each set are scaled by `size` about their pivots. The sets' own
// active flags stay with whoever switches them (the vehicle sequence shows one set at a time).
#include <vector>

#include "platform/data/Reflection.h"

namespace cape {

class TouchControls : public Component {
  CAPE_COMPONENT(TouchControls)
public:
  std::vector<Ref<GameObject>> controlSets;  // the panels of on-screen controls
  float size = 1;      // scale of each control, 0.5..1.5
  float opacity = 0.8f;  // alpha of the controls in touch mode, 0.2..1

  // True while the controls are shown (touch mode).
  bool shown() const { return shown_; }

  void Update() override;

private:
  bool shown_ = true;
};

}  // namespace cape
