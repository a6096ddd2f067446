#pragma once
// A laser beam: from its object's position along its forward axis to the first collider in
// `hitLayers` (colliders under `ignore` excepted), or `maxLength` metres out when nothing is
// in the way. Whoever fires it places and turns the object; the beam finds its own end every
// frame after the animation (LateUpdate), so it stays on the head that carries it.
//
// Drawn as a glowing line - a thin bright core inside a wide translucent glow, both flickering
// slightly - with, where it strikes, a flare and a spray of sparks thrown back off the surface.
// The four parts are child objects named "Core", "Glow" (line renderers), "Flare" and "Sparks"
// (particle systems): a template may bring its own, and the missing ones are made before the
// first frame with the look set here.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class LineRenderer;
class ParticleSystem;
class Transform;

class LaserBeam : public Component {
  CAPE_COMPONENT(LaserBeam)
public:
  NonNegativeFloat maxLength{50};  // metres
  LayerMask hitLayers = LayerMask::Everything();
  Ref<Transform> ignore;           // colliders at or below it are passed through (the shooter)
  NonNegativeFloat width{0.06f};   // metres, of the core; the glow is four times as wide
  Color coreColor{1.0f, 0.95f, 0.9f, 1};
  Color glowColor{1.0f, 0.15f, 0.1f, 0.45f};
  NonNegativeFloat flicker{0.15f};  // share of the width that flickers

  void Awake() override;
  void LateUpdate() override;

  // Finds the end now (what LateUpdate does): the hit point or the point maxLength ahead.
  void Trace();
  Vec3 startPoint() const;
  Vec3 endPoint() const { return end_; }
  bool hitting() const { return hitting_; }
  float length() const;

private:
  void Draw();

  Vec3 end_{0.0f};
  Vec3 hitNormal_{0, 1, 0};
  bool hitting_ = false;
  float phase_ = 0;  // seconds of flicker
  Ref<LineRenderer> core_, glow_;
  Ref<ParticleSystem> flare_, sparks_;
};

}  // namespace cape
