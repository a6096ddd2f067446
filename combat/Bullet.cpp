#include "combat/Bullet.h"

#include "combat/IDamageable.h"
#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(Bullet) {
  b.field("hitImpact", &Bullet::hitImpact);
  b.field("damage", &Bullet::damage);
  b.field("force", &Bullet::force);
  b.state("flightVelocity", &Bullet::flightVelocity);
  b.state("struck", &Bullet::struck);
  b.state("rb", &Bullet::rb);
}

void Bullet::Start() { rb = GetComponent<Rigidbody>(); }

void Bullet::FixedUpdate() {
  // By the collision callback the contact has already slowed the body; the push follows the
  // flight as it was when the step began.
  if (Rigidbody* body = rb.get()) flightVelocity = body->velocity();
}

void Bullet::SpawnImpact(const TemplateRef& effect, const ContactPoint& contact) {
  // Forward along the contact normal, which points from the struck surface back at the bullet.
  if (GameObject* fx = Instantiate(effect, contact.point, LookRotation(contact.normal))) Destroy(fx, kImpactLifetime);
}

void Bullet::OnCollisionEnter(const Collision& collision) {
  if (struck) return;  // several contacts in one step: the first one counts
  struck = true;
  GameObject* other = collision.gameObject();
  const bool hasContact = collision.contactCount() > 0;
  if (IDamageable* target = other ? IDamageable::InParents(*other) : nullptr) {
    target->GetDamage(static_cast<float>(damage), &transform());
    if (const TemplateRef& effect = target->damageEffect()) {
      if (hasContact) SpawnImpact(effect, collision.GetContact(0));
      hitImpact = TemplateRef{};  // only the target's effect shows
    }
    if (Rigidbody* body = collision.rigidbody.get(); body && hasContact) {
      Vec3 v = flightVelocity;
      if (Dot(v, v) == 0 && rb) v = rb->velocity();
      body->AddForceAtPosition(Normalized(v) * force, collision.GetContact(0).point, ForceMode::Impulse);
    }
  }
  if (hitImpact && hasContact) SpawnImpact(hitImpact, collision.GetContact(0));
  Destroy(&gameObject());
}

}  // namespace cape
