#pragma once
// The warhead of a rocket: the rocket flies as a plain rigid body launched by its gun; at its
// first contact the warhead destroys it, and whenever the rocket is destroyed (that contact,
// the gun's timer, the end of its scene) it explodes once: the explosion effect, a blast that
// throws every body within `explosionRadius` and hurts everything there that can be hurt (the
// shooter too), and the bang on the sound object "Warhead Audio Source".
//
// The camera shake settings reach the explosion: a CameraShake on the effect's copy takes
// `amplitude` (metres) and `frequency` (jolts per second) when they are above 0.
#include "platform/audio/AudioClip.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class WarheadRPG : public Component {
  CAPE_COMPONENT(WarheadRPG)
public:
  int damage = 0;  // to each damageable collider in reach; written by the gun that fires it
  TemplateRef explosionEffect;
  float explosionRadius = 5;  // metres
  float explosionForce = 10;  // base strength: the blast's impulse is 3 times it
  AudioClipRef explosionAudio;
  float frequency = 0;  // camera shake: jolts per second
  float amplitude = 0;  // camera shake: metres

  void OnCollisionEnter(const Collision& collision) override;
  void OnDestroy() override;

  bool exploded() const { return exploded_; }

  static constexpr float kEffectExtraLife = 5;   // seconds after the effect's duration
  static constexpr float kSoundLifetime = 3;     // seconds
  static constexpr float kSoundSpatialBlend = 0.5f;

private:
  void Explode();
  bool exploded_ = false;
};

}  // namespace cape
