#include "player/PlayerCamera.h"

#include "platform/core/Engine.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "ui/GameplayUIHandler.h"

namespace cape {

CAPE_REGISTER(PlayerCamera) {
  b.field("target", &PlayerCamera::target);
  b.field("lineOfSightMask", &PlayerCamera::lineOfSightMask);
  b.field("smoothTime", &PlayerCamera::smoothTime);
  b.field("smoothRotate", &PlayerCamera::smoothRotate);
  b.field("xSpeed", &PlayerCamera::xSpeed);
  b.field("ySpeed", &PlayerCamera::ySpeed);
  b.field("yMinLimit", &PlayerCamera::yMinLimit);
  b.field("yMaxLimit", &PlayerCamera::yMaxLimit);
  b.field("cameraDistance", &PlayerCamera::cameraDistance);
  b.field("targetOffset", &PlayerCamera::targetOffset);
  b.field("visibleMouseCursor", &PlayerCamera::visibleMouseCursor);
  b.state("x", &PlayerCamera::x);
  b.state("y", &PlayerCamera::y);
  b.state("xSmooth", &PlayerCamera::xSmooth);
  b.state("ySmooth", &PlayerCamera::ySmooth);
  b.state("xSmooth2", &PlayerCamera::xSmooth2);
  b.state("ySmooth2", &PlayerCamera::ySmooth2);
  b.state("distance", &PlayerCamera::distance);
  b.state("xVelocity", &PlayerCamera::xVelocity);
  b.state("yVelocity", &PlayerCamera::yVelocity);
  b.state("xSmooth2Velocity", &PlayerCamera::xSmooth2Velocity);
  b.state("ySmooth2Velocity", &PlayerCamera::ySmooth2Velocity);
  b.state("distanceVelocity", &PlayerCamera::distanceVelocity);
  b.state("posVelocity", &PlayerCamera::posVelocity);
  b.state("targetPos", &PlayerCamera::targetPos);
  b.state("rotation", &PlayerCamera::rotation);
}

namespace {
// Degrees of view per unit of look input per frame, before the sensitivity.
constexpr float kLookStep = 0.02f;
// Sway input = look input / this; smoothed over kSwaySmooth seconds.
constexpr float kSwayDivisor = 5.0f;
constexpr float kSwaySmooth = 0.1f;
constexpr float kDistanceSmooth = 0.2f;  // s
// The camera's fixed place in its own frame relative to the orbit line (besides targetOffset.x).
constexpr float kCameraLift = 1.5f, kCameraAhead = 0.1f;
}  // namespace

void PlayerCamera::Start() {
  // visibleMouseCursor is kept as data only: the window layer has no show/hide request for the
  // pointer yet, and headless runs have no pointer.
  const Vec3 e = transform().eulerAngles();
  x = e.y;
  // Euler angles read back in 0..360: a camera authored looking up (-10) reads 350.
  y = e.x > 180 ? e.x - 360 : e.x;
}

void PlayerCamera::Update() {
  if (target) return;
  if (GameObject* player = Engine::Current().FindWithTag("Player")) target = &player->transform();
}

void PlayerCamera::LateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  const float dt = Time::deltaTime();

  // 1. Look input by control mode.
  GameControl* control = GameControl::Instance();
  const int mode = control ? control->controlMode : 0;
  if (mode == GameControl::Keyboard || mode == GameControl::Touch) {
    float sx = 0, sy = 0;
    if (mode == GameControl::Keyboard) {
      const VirtualInput& first = VirtualInput::Layer(1);
      x += first.GetAxis("Mouse X") * xSpeed * kLookStep;
      y -= first.GetAxis("Mouse Y") * ySpeed * kLookStep;
      sx = Input::GetAxis("Mouse X") / kSwayDivisor;
      sy = Input::GetAxis("Mouse Y") / kSwayDivisor;
    } else {
      const VirtualInput& second = VirtualInput::Layer(2);
      const GameplayUIHandler* hud = GameplayUIHandler::Instance();
      const FixedTouchField* field = hud ? hud->playerTouchField.get() : nullptr;
      const Vec2 drag = field ? field->TouchDist : Vec2(0, 0);
      const float camX = second.GetAxis("Camera X"), camY = second.GetAxis("Camera Y");
      x += (camX + drag.x) * xSpeed * kLookStep;
      y += (camY + drag.y) * ySpeed * -kLookStep;
      sx = camX / kSwayDivisor;
      sy = camY / kSwayDivisor;
    }
    xSmooth2 = SmoothDamp(xSmooth2, sx, xSmooth2Velocity, kSwaySmooth, dt);
    ySmooth2 = SmoothDamp(ySmooth2, sy, ySmooth2Velocity, kSwaySmooth, dt);
  }

  // 2. Pitch limit.
  if (y < -360) y += 360;
  if (y > 360) y -= 360;
  y = Clamp(y, yMinLimit, yMaxLimit);

  // 3. Looking up brings the camera closer; looking down keeps the base distance.
  const float wanted = cameraDistance + Clamp(y / 30.0f, -100.0f, 0.0f);
  distance = SmoothDamp(distance, wanted, distanceVelocity, kDistanceSmooth, dt);

  // 4. Smoothed yaw and pitch.
  xSmooth = SmoothDamp(xSmooth, x, xVelocity, smoothTime, dt);
  ySmooth = SmoothDamp(ySmooth, y, yVelocity, smoothTime, dt);
  rotation = Euler(ySmooth, xSmooth, 0);

  // 5, 6. Sway along the previous frame's right, and the look-point offset.
  const Vec3 sway = Rotate(transform().rotation(), Vec3(Clamp(xSmooth2, -0.4f, 0.4f), 0, 0));
  const Vec3 lookOffset = sway + Vec3(0, targetOffset.y - Clamp(ySmooth2, -0.2f, 0.2f), 0);
  targetPos = SmoothDamp(targetPos, lookOffset, posVelocity, smoothRotate, dt);

  // 7, 8. From the look point back along the orbit line, stopped by what hides the character.
  const Vec3 dir = Rotate(rotation, Back);
  const Vec3 lookPoint = t->position() + targetPos;
  float d = distance;
  RaycastHit hit;
  if (lineOfSightMask.value != 0 && Physics::Raycast(lookPoint, dir, hit, distance, lineOfSightMask)) d = hit.distance;

  // 9. Place the camera.
  transform().setRotation(rotation);
  transform().setPosition(lookPoint + Rotate(rotation, Vec3(targetOffset.x, kCameraLift, kCameraAhead)) + dir * d);
}

}  // namespace cape
