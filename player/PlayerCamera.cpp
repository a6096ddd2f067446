#include "player/PlayerCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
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
  b.state("sightClear", &PlayerCamera::sightClear);
  b.state("sightVelocity", &PlayerCamera::sightVelocity);
  b.state("liftClear", &PlayerCamera::liftClear);
  b.state("liftVelocity", &PlayerCamera::liftVelocity);
  b.state("insideCollider", &PlayerCamera::insideCollider);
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
// Smoothing time (s) of the camera going back out once the view behind it is clear again.
constexpr float kSightReturn = 0.3f;
// m: the smallest sphere swept before a ray is used, and the ray's stop short of a hit.
constexpr float kSmallestSweep = 0.02f;
}  // namespace

float PlayerCamera::NearPlaneRadius() const {
  float nearPlane = 0.3f, fov = 60, aspect = 16.0f / 9.0f;
  if (const Camera* cam = GetComponent<Camera>()) {
    nearPlane = cam->nearClipPlane;
    fov = cam->fieldOfView;
    aspect = cam->aspect();
  }
  // Half the diagonal of the near plane: the corners are the farthest points from its centre.
  const float halfHeight = nearPlane * std::tan(glm::radians(fov) * 0.5f);
  return std::sqrt(nearPlane * nearPlane + halfHeight * halfHeight * (1 + aspect * aspect));
}

void PlayerCamera::Start() {
  Application::State().cursorVisible = visibleMouseCursor;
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
      // The player's touch look settings: a factor on the speed, and an upside-down vertical.
      const LookSettings& look = Input::Current().look;
      const Vec2 flip(1, look.touchInvertY ? -1 : 1);
      const Vec2 drag = (field ? field->TouchDist : Vec2(0, 0)) * flip * look.touchSensitivity;
      const float camX = second.GetAxis("Camera X") * look.touchSensitivity;
      const float camY = second.GetAxis("Camera Y") * flip.y * look.touchSensitivity;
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
  // The camera's fixed lift in its own frame (1.5 up, 0.1 ahead, the side shift) is taken
  // before the line of sight, not added after it: added after a hit it can carry the camera
  // through the wall it was stopped by.
  const Vec3 dir = Rotate(rotation, Back);
  const Vec3 lift = Rotate(rotation, Vec3(targetOffset.x, kCameraLift, kCameraAhead));
  const bool blocks = lineOfSightMask.value != 0;
  const float radius = NearPlaneRadius();
  // The sweeps do not see what their sphere starts in: where the full sphere does not fit (the
  // back against a wall), sweep a smaller one, down to a ray.
  auto fitting = [&](Vec3 at) {
    for (float r = radius; r >= kSmallestSweep; r *= 0.5f)
      if (!Physics::CheckSphere(at, r, lineOfSightMask)) return r;
    return 0.0f;
  };
  auto clearAt = [&](Vec3 at) { return !Physics::CheckSphere(at, kSmallestSweep, lineOfSightMask); };
  // How much (0..1) of the leg from `start` (a clear point) by `offset` is clear.
  auto leg = [&](Vec3 start, Vec3 offset) {
    const float length = Magnitude(offset);
    if (!blocks || length < 1e-4f) return 1.0f;
    RaycastHit hit;
    const float r = fitting(start);
    const bool met = r > 0 ? Physics::SphereCast(start, r, offset, hit, length, lineOfSightMask)
                           : Physics::Raycast(start, offset, hit, length, lineOfSightMask);
    float share = met ? std::max(0.0f, hit.distance - (r > 0 ? 0.0f : kSmallestSweep)) / length : 1.0f;
    // A ray that grazes a face may stop a little beyond it: back off until the end is clear.
    for (float back = share; !clearAt(start + offset * share) && back > 1e-3f;) {
      back *= 0.5f;
      share -= back;
      if (share < 0) share = 0;
    }
    return share;
  };
  // The clear share of a leg as used: in at once (nothing may come between), back out smoothly.
  auto settle = [&](float& current, float& velocity, float wanted) {
    if (current < 0 || wanted <= current) {
      current = wanted;
      velocity = 0;
    } else {
      current = std::min(SmoothDamp(current, wanted, velocity, kSightReturn, dt), wanted);
    }
  };
  // The path to the camera starts at head height above the character's feet (inside his own
  // body, so clear of the walls he stands beside), goes to the lifted orbit point (sway, framing,
  // the lift) and then back along the orbit line; each leg goes as far as it is clear.
  const Vec3 head = t->position() + Vec3(0, kCameraLift, 0);
  const Vec3 toPivot = targetPos + lift - Vec3(0, kCameraLift, 0);
  settle(liftClear, liftVelocity, clearAt(head) ? leg(head, toPivot) : 1.0f);
  const Vec3 pivot = head + toPivot * liftClear;
  settle(sightClear, sightVelocity, clearAt(pivot) ? leg(pivot, dir * distance) : 1.0f);
  const Vec3 place = pivot + dir * (distance * sightClear);
  insideCollider = blocks && !clearAt(place);

  // 9. Place the camera.
  transform().setRotation(rotation);
  transform().setPosition(place);
}

}  // namespace cape
