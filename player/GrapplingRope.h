#pragma once
// The grapple rope: while a pull is under way, a line of `quality` + 1 points from the
// grapple's rope start (the right hand) to the grapple point. Its far end runs out from the hand
// (a frame-rate dependent easing of 12 per second), and it wobbles in a sine wave across the
// line whose amplitude, shaped along the rope by `affectCurve`, is driven by a damped spring that
// settles on 0. No points while idle. Runs every frame after animation, beside a LineRenderer.
#include "platform/data/AnimationCurve.h"
#include "platform/data/Reflection.h"
#include "platform/render/LineRenderer.h"
#include "player/GrappleSystem.h"
#include "player/Spring.h"

namespace cape {

class GrapplingRope : public Component {
  CAPE_COMPONENT(GrapplingRope)
public:
  int quality = 0;        // rope segments (at least 1; values below draw one segment)
  float damper = 0;       // spring damping, per second
  float strength = 0;     // spring stiffness
  float velocity = 0;     // spring velocity at the start of each rope
  float waveCount = 0;    // half sine waves along the rope
  float waveHeight = 0;   // metres of wave at spring value 1 and curve value 1
  AnimationCurve affectCurve;  // amplitude along the rope, 0 hand .. 1 point

  // Speed of the far end's easing towards the grapple point, per second (times the frame time).
  static constexpr float kRunOutRate = 12.0f;

  const Spring& springState() const { return spring; }

  void Start() override;
  void LateUpdate() override;

private:
  Spring spring;
  Ref<LineRenderer> lr;
  Vec3 currentGrapplePosition{0.0f};
  Ref<GrappleSystem> grappleSystem;
};

}  // namespace cape
