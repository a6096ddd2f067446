/*
 * Each frame overwrites this object's world position from its root's position and the camera's
 * heading, or leaves it untouched.
 */
#include "player/CameraAimPoint.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace cape {

CAPE_REGISTER(CameraAimPoint) {
  b.field("distance", &CameraAimPoint::distance);
  b.field("height", &CameraAimPoint::height);
}

void CameraAimPoint::Update() {
  const Transform* who = transform().root();
  const Camera* cam = Camera::main();
  // A root object is skipped because it would chase its own position, moving farther every frame.
  if (!cam || !who || who == &transform() || !who->gameObject().CompareTag("Player")) return;
  Vec3 view = cam->transform().forward();
  view.y = 0;
  if (Dot(view, view) < 1e-8f) return;  // looking straight down or up: keep the last aim
  transform().setPosition(who->position() + Up * height + Normalized(view) * distance);
}

}  // namespace cape
