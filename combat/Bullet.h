#pragma once
// A gun's projectile: a small rigid body with continuous collision detection, so it cannot pass
// a thin wall between two physics steps. Before every step it also sweeps its own sphere along
// the way it is about to fly, so a strike on a moving body (a person, a car) that the solver
// would only deflect still counts. At its first strike it hurts the IDamageable on the struck
// object or its parents, shows the target's hit effect (else its own `hitImpact`) at the point
// of impact, pushes the struck body, and disappears.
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
  bool firedByCity = false;  // from a gun of the city's people or police, not the player's;
                             // set by the gun

  // True when the damage of `attacker` (as passed to IDamageable::GetDamage) came from a bullet
  // the city's people or police fired: such a death is no crime of the player's.
  static bool FiredByCity(const Transform* attacker);

  // Seconds an impact effect stays before it is removed.
  static constexpr float kImpactLifetime = 2.0f;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

private:
  // The reaction to a strike on `other` (its collider's body `body`, may be null) at `point`,
  // where the struck surface faces back along `normal`; `hasPoint` false: no contact point known.
  void Strike(GameObject* other, Rigidbody* body, bool hasPoint, Vec3 point, Vec3 normal);
  static void SpawnImpact(const TemplateRef& effect, Vec3 point, Vec3 normal);

  Vec3 flightVelocity{0.0f};  // velocity before the latest physics step: the direction of the push
  bool struck = false;        // the first collision has been handled
  Ref<Rigidbody> rb;
};

}  // namespace cape
