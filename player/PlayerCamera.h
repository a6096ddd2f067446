#pragma once
// The orbit camera on the main camera: follows `target` (the player character; while empty, the
// object tagged "Player"), turned by the HUD drag area (touch) or the mouse (keyboard). Yaw and
// pitch are smoothed, pitch is limited, looking up brings the camera closer, anything of
// `lineOfSightMask` between the look point and the camera pulls the camera in front of it, and a
// small sway follows the look input. Runs after animation, every frame.
//
// The view never shows the inside of what the mask holds: the camera is a sphere the size of
// its near plane (NearPlaneRadius), swept from the character to the look point, up to its
// lifted place and from there back along the orbit line; it stops where the sphere touches, comes in at once and goes
// back out smoothly. Where the whole sphere does not fit (the back against a wall) a smaller
// one is swept, down to a ray that stops 2 cm short, so the camera itself stays outside.
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class PlayerCamera : public Component {
  CAPE_COMPONENT(PlayerCamera)
public:
  Ref<Transform> target;            // the followed character
  LayerMask lineOfSightMask{0};     // what blocks the view (0: nothing)
  float smoothTime = 0.15f;         // s, smoothing of yaw and pitch
  float smoothRotate = 0.1f;        // s, smoothing of the look-point offset
  float xSpeed = 150;               // yaw sensitivity
  float ySpeed = 150;               // pitch sensitivity
  float yMinLimit = -40;            // lowest pitch, degrees
  float yMaxLimit = 60;             // highest pitch, degrees
  float cameraDistance = 2.5f;      // m, base distance from the look point
  // Framing: x shifts the camera sideways (at once), y raises the look point (smoothed); z unused.
  Vec3 targetOffset{0.0f};
  bool visibleMouseCursor = true;

  // Wanted yaw and pitch, degrees (read by tools and tests).
  float wantedYaw() const { return x; }
  float wantedPitch() const { return y; }
  float currentDistance() const { return distance; }
  // The radius of the sphere that holds the camera's near plane (metres): from the Camera on
  // this object (near plane, field of view, aspect), or 0.3 m, 60 degrees and 16:9 without one.
  float NearPlaneRadius() const;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

private:
  float x = 0, y = 0;                // wanted yaw and pitch, degrees
  float xSmooth = 0, ySmooth = 0;    // shown yaw and pitch
  float xSmooth2 = 0, ySmooth2 = 0;  // smoothed sway inputs
  float distance = 10;               // m, current distance
  float xVelocity = 0, yVelocity = 0, xSmooth2Velocity = 0, ySmooth2Velocity = 0, distanceVelocity = 0;
  Vec3 posVelocity{0.0f};
  Vec3 targetPos{0.0f};  // smoothed look-point offset from the character
  Quat rotation{1, 0, 0, 0};
  // The clear shares (0..1) of the orbit line and of the lift, as the camera uses them (-1: not
  // yet known).
  float sightClear = -1;
  float sightVelocity = 0;
  float liftClear = -1;
  float liftVelocity = 0;
  bool insideCollider = false;  // the camera ended inside something of the mask (never, unless the look point is)
};

}  // namespace cape
