/*
 * Shake() only resets two clocks; LateUpdate turns them into a displacement of the main camera and
 * records both the displacement and the camera that got it. TakeBack subtracts that recorded pair.
 * It runs in Update, before each new jolt and on disable, so offsets don't pile up and the camera
 * isn't left displaced.
 */
#include "platform/kit/effects/CameraShake.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace cape {

CAPE_REGISTER(CameraShake) {
  b.field("amplitude", &CameraShake::amplitude);
  b.field("frequency", &CameraShake::frequency);
  b.field("duration", &CameraShake::duration);
  b.field("radius", &CameraShake::radius);
  b.field("shakeOnEnable", &CameraShake::shakeOnEnable);
  b.state("left", &CameraShake::left_);
  b.state("time", &CameraShake::time_);
  b.state("offset", &CameraShake::offset_);
  b.op("Shake", &CameraShake::Shake);
}

void CameraShake::OnEnable() {
  if (shakeOnEnable) Shake();
}

void CameraShake::OnDisable() {
  TakeBack();
  left_ = 0;
}

void CameraShake::Shake() {
  left_ = duration;
  time_ = 0;
}

void CameraShake::TakeBack() {
  if (Transform* cam = shaken_.get()) cam->setPosition(cam->position() - offset_);
  shaken_.reset();
  offset_ = Vec3(0.0f);
}

void CameraShake::Update() { TakeBack(); }

void CameraShake::LateUpdate() {
  TakeBack();
  const float dt = Time::deltaTime();
  if (left_ <= 0 || dt <= 0) return;
  time_ += dt;
  left_ -= dt;
  Camera* cam = Camera::main();
  if (!cam || duration <= 0) return;
  Transform& t = cam->transform();
  // Measured after TakeBack, so the last jolt doesn't affect the distance. With radius 40, a
  // camera 10 m away gets 0.75; radius 0 turns distance falloff off.
  const float reach = radius > 0 ? Clamp01(1 - Distance(t.position(), transform().position()) / radius) : 1.0f;
  // Squared below: halfway through, amplitude 0.3 at full reach gives 0.3 * 0.25 = 0.075 m.
  const float fade = Clamp01(left_ / duration);
  const float strength = amplitude * reach * fade * fade;
  if (strength <= 0) return;
  // Two incommensurate waves per axis read as a rough jolt rather than a hum.
  const float w = 2 * Pi * frequency * time_;
  const float sx = std::sin(w) * 0.7f + std::sin(w * 2.31f + 1.3f) * 0.3f;
  const float sy = std::sin(w * 1.17f + 0.5f) * 0.7f + std::sin(w * 2.73f + 2.1f) * 0.3f;
  offset_ = (t.right() * sx + t.up() * sy) * strength;
  t.setPosition(t.position() + offset_);
  shaken_.reset(&t);
}

}  // namespace cape
