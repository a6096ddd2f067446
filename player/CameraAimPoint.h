#pragma once
// Puts a player's gun's aim point where he looks: `distance` metres out from the character
// along the main camera's view turned level, at `height` above his feet. The gun that aims at
// this point turns him to face the camera's way when it fires, and its shots fly level whatever
// the camera's pitch (there is no crosshair to aim down at the street with).
//
// The character is the root of this object's hierarchy. Only a character tagged "Player" is
// aimed for: the same gun under an armed person keeps the aim its gun gives it. Runs every
// frame; without a main camera it leaves the point where it is.
#include "platform/data/Reflection.h"

namespace cape {

class CameraAimPoint : public Component {
  CAPE_COMPONENT(CameraAimPoint)
public:
  float distance = 40;   // metres ahead of the character
  float height = 1.4f;   // metres above the character's feet

  void Update() override;
};

}  // namespace cape
