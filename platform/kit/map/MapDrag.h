#pragma once
// Pans a top-down map camera with the pointer while enabled: the first touch, or the mouse with
// its left button held. The ground under the pointer stays under it, whatever the camera's
// orthographic size (a negative size shows the map turned half a turn, and the pan follows).
#include "platform/data/Reflection.h"
#include "platform/render/Camera.h"

namespace cape {

class MapDrag : public Component {
  CAPE_COMPONENT(MapDrag)
public:
  Ref<Camera> view;  // the map camera to pan (orthographic, looking down)

  void Update() override;

  // The camera's move for a pointer move of `pixels` on a screen `screenHeight` pixels tall.
  static Vec3 PanFor(const Camera& camera, Vec2 pixels, float screenHeight);
};

}  // namespace cape
