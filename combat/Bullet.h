#pragma once
// A gun's projectile: a small rigid body (continuous collision detection on, so it cannot pass
// a thin wall or a person between two physics steps). At its first collision it hurts the
// IDamageable on the struck object or its parents, shows the target's hit effect (else its own
// `hitImpact`) at the contact, pushes the struck body, and disappears.
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/physics/Physics.h"

namespace cape {

class Bullet : public Component {
  CAPE_COMPONENT(Bullet)
public:
  TemplateRef hitImpact;  // effect spawned where the projectile strikes
  int damage = 0;         // set by the gun that fires it
  float force = 0;        // impulse given to a struck body, newton-seconds; set by the gun

  // Seconds an impact effect stays before it is removed.
  static constexpr float kImpactLifetime = 2.0f;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

private:
  static void SpawnImpact(const TemplateRef& effect, const ContactPoint& contact);

  Vec3 flightVelocity{0.0f};  // velocity before the latest physics step: the direction of the push
  bool struck = false;        // the first collision has been handled
  Ref<Rigidbody> rb;
};

}  // namespace cape
