/*
 * Rebuilds a waving line each frame from the grapple's state, which it only reads. The line's
 * point count doubles as the new-rope flag: the idle branch zeroes it, and the first active frame
 * finds it zero and kicks the spring. Start must have found both components, or LateUpdate draws
 * nothing.
 */
#include "player/GrapplingRope.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(GrapplingRope) {
  b.stateFn("spring", [](const GrapplingRope& r) { return r.springState().Value(); });
  b.stateFn("pointCount", [](const GrapplingRope& r) { return r.lr ? r.lr->positionCount() : 0; });
  b.state("lr", &GrapplingRope::lr);
  b.state("currentGrapplePosition", &GrapplingRope::currentGrapplePosition);
  b.state("grappleSystem", &GrapplingRope::grappleSystem);
  b.field("quality", &GrapplingRope::quality);
  b.field("damper", &GrapplingRope::damper);
  b.field("strength", &GrapplingRope::strength);
  b.field("velocity", &GrapplingRope::velocity);
  b.field("waveCount", &GrapplingRope::waveCount);
  b.field("waveHeight", &GrapplingRope::waveHeight);
  b.field("affectCurve", &GrapplingRope::affectCurve);
}

void GrapplingRope::Start() {
  spring = Spring();
  spring.SetTarget(0);
  lr = GetComponent<LineRenderer>();
  grappleSystem = GetComponent<GrappleSystem>();
}

void GrapplingRope::LateUpdate() {
  LineRenderer* line = lr.get();
  GrappleSystem* g = grappleSystem.get();
  if (!line || !g) return;
  Transform* start = g->ropeStartPoint.get();
  const Vec3 s = start ? start->position() : transform().position();

  if (!g->isGrappling) {
    // Holding the far end at the hand makes the next rope run out from there, not from the last
    // grapple point.
    currentGrapplePosition = s;
    spring.Reset();
    if (line->positionCount() > 0) line->setPositionCount(0);
    return;
  }
  const int segments = std::max(1, quality);
  if (line->positionCount() == 0) {
    // The first frame of this rope: the wave gets its kick.
    spring.SetVelocity(velocity);
    line->setPositionCount(segments + 1);
  }
  const float dt = Time::deltaTime();
  spring.SetDamper(damper);
  spring.SetStrength(strength);
  spring.Update(dt);

  const Vec3 p = g->GetGrapplePoint();
  // Across the rope: the up of a view along it (world up as the hint).
  const Vec3 up = Rotate(LookRotation(Normalized(p - s), Up), Up);
  // At 60 frames per second this closes 12/60 = 0.2 of the remaining gap; the clamp keeps frames
  // longer than 1/12 s from overshooting.
  currentGrapplePosition = currentGrapplePosition + (p - currentGrapplePosition) * Clamp01(dt * kRunOutRate);
  for (int i = 0; i <= segments; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 along = s + (currentGrapplePosition - s) * t;
    // At t = 0 the sine is 0, which keeps the rope on the hand; a whole waveCount also pins the
    // far end, as sin(3 Pi) = 0.
    const float wave = waveHeight * std::sin(t * waveCount * Pi) * spring.Value() * affectCurve.Evaluate(t);
    line->SetPosition(i, along + up * wave);
  }
}

}  // namespace cape
