/*
 * Places the camera after the vehicle has moved, either on a fixed view or on a chase position
 * computed from a smoothed yaw. SetView and OnEnable snap with a blend of 1, while LateUpdate
 * blends by frame time.
 */
#include "platform/kit/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(VehicleCamera) {
  b.field("target", &VehicleCamera::target);
  b.field("distance", &VehicleCamera::distance);
  b.field("height", &VehicleCamera::height);
  b.field("Angle", &VehicleCamera::Angle);
  b.field("cameraViews", &VehicleCamera::cameraViews);
  b.field("followSharpness", &VehicleCamera::followSharpness);
  b.state("view", &VehicleCamera::view_);
  b.state("yaw", &VehicleCamera::yaw_);
  b.op("SwitchView", &VehicleCamera::SwitchView);
}

void VehicleCamera::SetView(const CameraViewSetting& s, Transform* vehicle) {
  distance = s.distance;
  height = s.height;
  Angle = s.Angle;
  cameraViews = s.cameraViews;
  target = vehicle;
  // Back to the chase view, since the old index may not fit the new list of views.
  view_ = 0;
  if (vehicle) yaw_ = ToEuler(vehicle->rotation()).y;
  Place(1);
}

void VehicleCamera::SwitchView() {
  // The extra slot is the chase view: with two fixed views the order is 0, 1, 2, 0.
  view_ = (view_ + 1) % (static_cast<int>(cameraViews.size()) + 1);
  if (view_ > 0 && !cameraViews[static_cast<std::size_t>(view_ - 1)]) view_ = 0;
}

void VehicleCamera::OnEnable() {
  if (Transform* t = target.get()) yaw_ = ToEuler(t->rotation()).y;
  Place(1);
}

// At a sharpness of 4, a 0.02 second frame closes 8% of the remaining angle; the clamp prevents
// overshoot on long frames.
void VehicleCamera::LateUpdate() { Place(Clamp01(followSharpness * Time::deltaTime())); }

void VehicleCamera::Place(float blend) {
  Transform* t = target.get();
  if (!t) return;
  if (view_ > 0) {
    if (Transform* v = cameraViews[static_cast<std::size_t>(view_ - 1)].get()) {
      transform().setPosition(v->position());
      transform().setRotation(v->rotation());
      return;
    }
  }
  // The chase view trails the vehicle's heading (yaw only, so bumps and rolls don't shake it).
  yaw_ = LerpAngle(yaw_, ToEuler(t->rotation()).y, blend);
  const Quat heading = Euler(0, yaw_, 0);
  // At yaw 90 and distance 6 this is (-6, 0, 0), as the vehicle then faces +X.
  const Vec3 behind = Rotate(heading, Vec3(0, 0, -distance));
  transform().setPosition(t->position() + behind + Vec3(0, height, 0));
  transform().setRotation(Euler(Angle, yaw_, 0));
}

}  // namespace cape
