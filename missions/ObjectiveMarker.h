#pragma once
// The HUD's pointer to the objective being played: an icon over the objective's place while it
// is in view, held at the screen's edge (with a chevron towards it) while it is out of view or
// behind the camera, and the distance from the player in metres. The objective is the first
// active one of the current mission that has a place: a trigger volume, or targets to follow.
// Objectives without a place (a wanted level to shake off) show no icon, nor does a frozen game.
#include "platform/data/Reflection.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cape {

class My_Level_Manager;

class ObjectiveMarker : public Component {
  CAPE_COMPONENT(ObjectiveMarker)
public:
  Ref<My_Level_Manager> levelManager;  // whose current mission is shown
  Ref<RectTransform> icon;             // child of this object, anchored at its bottom left corner
  Ref<Text> distanceText;              // "42 m", with "<", ">", "^" or "v" when held at the edge
  float edgeMargin = 40;               // canvas units kept between the icon and the screen's edge
  float topMargin = 150;               // the same at the top, clear of the mini-map and objective text
  float heightOffset = 1.5f;           // metres above the objective's place

  void LateUpdate() override;

  // The place the icon points at this frame, or nullptr when nothing is shown.
  Transform* CurrentTarget() const;

private:
  Ref<Transform> target;  // as chosen in the last late update
  bool atEdge = false;    // the icon is held at the screen's edge
  float distance = 0;     // metres from the player to the objective
};

}  // namespace cape
