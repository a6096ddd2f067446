/*
 * Carries a projectile from flight to its single strike, which can be found in two ways: a sphere
 * sweep ahead of the physics step, or the collision callback. Both end in Strike, where `struck`
 * lets the first through and turns later ones away. FixedUpdate also stores the velocity before
 * the step, because a contact may already have changed the body's own by the time Strike needs a
 * direction.
 */
#include "combat/Bullet.h"

#include <algorithm>

#include "combat/IDamageable.h"
#include "combat/PlayerHits.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

namespace cape {

CAPE_REGISTER(Bullet) {
  b.field("hitImpact", &Bullet::hitImpact);
  b.field("damage", &Bullet::damage);
  b.field("force", &Bullet::force);
  b.field("firedByCity", &Bullet::firedByCity);
  b.state("flightVelocity", &Bullet::flightVelocity);
  b.state("struck", &Bullet::struck);
  b.state("rb", &Bullet::rb);
}

void Bullet::Start() { rb = GetComponent<Rigidbody>(); }

void Bullet::FixedUpdate() {
  Rigidbody* body = rb.get();
  if (!body || struck) return;
  flightVelocity = body->velocity();
  // At 100 m/s and a delta of 0.02 s the sweep reaches 2 m.
  const float travel = Magnitude(flightVelocity) * Time::deltaTime();
  if (travel <= 0) return;
  // What the coming step would carry the projectile into: every layer its own layer touches.
  const LayerMask touching{static_cast<std::int32_t>(PhysicsWorld::Current().layerCollisions().Row(gameObject().layer))};
  const SphereCollider* sphere = GetComponent<SphereCollider>();
  const Vec3 scale = glm::abs(transform().lossyScale());
  // The largest axis scale counts: radius 0.05 under scale (1, 2, 1) sweeps 0.1. Without a sphere
  // collider the radius is 0.
  const float radius = sphere ? sphere->radius * std::max({scale.x, scale.y, scale.z}) : 0.0f;
  RaycastHit hit;
  // The projectile's own collider overlaps the sphere at the start and is never hit.
  if (Physics::SphereCast(transform().position(), radius, flightVelocity, hit, travel, touching) && hit.collider) {
    body->detectCollisions = false;  // struck already: no second contact in the step
    Strike(&hit.collider->gameObject(), hit.rigidbody.get(), true, hit.point, hit.normal);
  }
}

bool Bullet::FiredByCity(const Transform* attacker) {
  const Bullet* bullet = attacker ? attacker->gameObject().GetComponent<Bullet>() : nullptr;
  return bullet && bullet->firedByCity;
}

void Bullet::SpawnImpact(const TemplateRef& effect, Vec3 point, Vec3 normal) {
  if (GameObject* fx = Instantiate(effect, point, LookRotation(normal))) Destroy(fx, kImpactLifetime);
}

void Bullet::OnCollisionEnter(const Collision& collision) {
  const bool hasPoint = collision.contactCount() > 0;
  const ContactPoint* c = hasPoint ? &collision.GetContact(0) : nullptr;
  // The zero vectors are only fillers; `hasPoint` keeps Strike from using them.
  Strike(collision.gameObject(), collision.rigidbody.get(), hasPoint, c ? c->point : Vec3(0), c ? c->normal : Vec3(0));
}

void Bullet::Strike(GameObject* other, Rigidbody* body, bool hasPoint, Vec3 point, Vec3 normal) {
  if (struck) return;  // several contacts in one step: the first one counts
  struck = true;
  if (IDamageable* target = other ? IDamageable::InParents(*other) : nullptr) {
    if (!firedByCity) PlayerHits::Landing(*target);
    // Passing the projectile's own transform as attacker is what lets FiredByCity find the Bullet
    // again.
    target->GetDamage(static_cast<float>(damage), &transform());
    if (const TemplateRef& effect = target->damageEffect()) {
      if (hasPoint) SpawnImpact(effect, point, normal);
      hitImpact = TemplateRef{};  // only the target's effect shows
    }
    // Only bodies with an IDamageable target are pushed.
    if (body && hasPoint) {
      Vec3 v = flightVelocity;
      // Still zero if contact came before any FixedUpdate stored a velocity.
      if (Dot(v, v) == 0 && rb) v = rb->velocity();
      body->AddForceAtPosition(Normalized(v) * force, point, ForceMode::Impulse);
    }
  }
  if (hitImpact && hasPoint) SpawnImpact(hitImpact, point, normal);
  Destroy(&gameObject());
}

}  // namespace cape
