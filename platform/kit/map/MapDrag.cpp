#include "platform/kit/map/MapDrag.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace cape {

CAPE_REGISTER(MapDrag) { b.field("view", &MapDrag::view); }

Vec3 MapDrag::PanFor(const Camera& camera, Vec2 pixels, float screenHeight) {
  const Transform& t = camera.transform();
  // Metres of ground per pixel, signed: a negative size mirrors both screen axes.
  const float perPixel = 2 * camera.orthographicSize / std::max(1.0f, screenHeight);
  Vec3 move = -(t.right() * pixels.x + t.up() * pixels.y) * perPixel;
  move.y = 0;  // the map camera keeps its height
  return move;
}

void MapDrag::Update() {
  Camera* cam = view.get();
  if (!cam) return;
  Vec2 delta{0, 0};
  if (Input::touchCount() > 0) {
    const Touch& t = Input::GetTouch(0);
    if (t.phase == TouchPhase::Moved) delta = t.deltaPosition;
  } else if (Input::GetMouseButton(0)) {
    delta = Input::mouseDelta();
  }
  if (delta.x == 0 && delta.y == 0) return;
  cam->transform().setPosition(cam->transform().position() + PanFor(*cam, delta, static_cast<float>(Screen::height())));
}

}  // namespace cape
