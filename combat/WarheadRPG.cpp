/*
 * Turns the end of a rocket into an explosion. Contact only requests the destruction; the blast
 * itself hangs on OnDestroy, so a rocket removed by other means explodes in the same way. Explode
 * then creates the effect, pushes and hurts what is in reach, and plays the sound, with exploded_
 * limiting it to one run.
 */
#include "combat/WarheadRPG.h"

#include "combat/IDamageable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/effects/CameraShake.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"

namespace cape {

CAPE_REGISTER(WarheadRPG) {
  b.field("damage", &WarheadRPG::damage);
  b.field("explosionEffect", &WarheadRPG::explosionEffect);
  b.field("explosionRadius", &WarheadRPG::explosionRadius);
  b.field("explosionForce", &WarheadRPG::explosionForce);
  b.field("explosionAudio", &WarheadRPG::explosionAudio);
  b.field("frequency", &WarheadRPG::frequency);
  b.field("amplitude", &WarheadRPG::amplitude);
  b.state("exploded", &WarheadRPG::exploded_);
}

void WarheadRPG::OnCollisionEnter(const Collision&) { Destroy(&gameObject()); }

void WarheadRPG::OnDestroy() { Explode(); }

void WarheadRPG::Explode() {
  if (exploded_) return;
  // Set before the blast, so that nothing it sets off can start a second explosion from this
  // warhead.
  exploded_ = true;
  const Vec3 at = transform().position();
  if (explosionEffect) {
    // At the rocket, turned as the template is.
    if (GameObject* fx = Instantiate(explosionEffect)) {
      fx->transform().setPosition(at);
      // An effect whose particle system lasts 2 seconds is kept for 7; one without a
      // ParticleSystem is kept for 5.
      float life = kEffectExtraLife;
      if (auto* p = fx->GetComponent<ParticleSystem>()) life += p->duration;
      if (auto* shake = fx->GetComponent<CameraShake>()) {
        if (amplitude > 0) shake->amplitude = amplitude;
        if (frequency > 0) shake->frequency = frequency;
      }
      Destroy(fx, life);
    }
  }
  Destroy(&gameObject(), 0.1f);
  for (Collider* c : Physics::OverlapSphere(at, explosionRadius, LayerMask::Everything())) {
    if (!c) continue;
    // With explosionForce 10 the impulse is 30 and the upwards modifier 2.
    if (Rigidbody* rb = c->attachedRigidbody())
      rb->AddExplosionForce(3 * explosionForce, at, explosionRadius, explosionForce / 5, ForceMode::Impulse);
    if (IDamageable* d = IDamageable::On(c->gameObject())) d->GetDamage(static_cast<float>(damage), &transform());
  }
  if (explosionAudio) {
    // The sound gets an object of its own because the rocket is going away and would take its
    // audio source with it.
    GameObject* o = GameObject::Create("Warhead Audio Source");
    auto* source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = kSoundSpatialBlend;
    source->PlayOneShot(explosionAudio);
    Destroy(o, kSoundLifetime);
  }
}

}  // namespace cape
