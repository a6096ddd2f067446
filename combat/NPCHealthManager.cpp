/*
 * Takes a person from full health to a removed body. GetDamage handles each hit and, once health
 * is used up, runs DeathSteps, which does the bookkeeping of the death and invokes OnDie. The
 * switch to a ragdoll is separate: DeathSteps does not call Die itself, so it comes through OnDie
 * or from the run-over path in OnCollisionEnter. isAlive_ stops further hits after death, while
 * ragdolled_ keeps Die from acting twice.
 */
#include "combat/NPCHealthManager.h"

#include <cmath>

#include "combat/Bullet.h"
#include "combat/CityReports.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/kit/ragdoll/Ragdoll.h"
#include "platform/kit/vehicle/Despawn.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

CAPE_REGISTER(NPCHealthManager) {
  b.state("isAlive", &NPCHealthManager::isAlive_);
  b.state("killedByCity", &NPCHealthManager::killedByCity_);
  b.field("root", &NPCHealthManager::root);
  b.field("deathSoundClips", &NPCHealthManager::deathSoundClips);
  b.field("hitImpact", &NPCHealthManager::hitImpact);
  b.field("OnDie", &NPCHealthManager::OnDie);
  b.field("OnGetDamage", &NPCHealthManager::OnGetDamage);
  b.state("health", &NPCHealthManager::health);
  b.field("maxHealth", &NPCHealthManager::maxHealth);
  b.field("cashPickup", &NPCHealthManager::cashPickup);
  b.state("animator", &NPCHealthManager::animator);
  b.state("ragdolled", &NPCHealthManager::ragdolled_);
  b.state("cashDropped", &NPCHealthManager::cashDropped_);
  b.op("Die", &NPCHealthManager::Die);
  b.op("Damage", &NPCHealthManager::Damage);
}

// Until this has run isAlive_ is false, and GetDamage ignores hits.
void NPCHealthManager::Start() {
  isAlive_ = true;
  health = maxHealth;
  animator = GetComponent<Animator>();
}

void NPCHealthManager::GetDamage(float amount, Transform* attacker) {
  if (!isAlive_) return;
  if (health > 0) {
    health -= amount;
    // Overwritten by each hit, so the last one alone decides whether DeathSteps reports a kill. It
    // has to be set before the death steps run.
    killedByCity_ = Bullet::FiredByCity(attacker);
    if (attacker) {
      const Vec3 d = Normalized(attacker->position() - transform().position());
      // Yaw alone is set, so an attacker higher up does not tilt the person. An attacker due +x
      // gives d = (1, 0, 0), and atan2(1, 0) is 90 degrees.
      transform().setRotation(Euler(0, std::atan2(d.x, d.z) * Rad2Deg, 0));
    }
    OnGetDamage.Invoke();
    // Starting at time 0 replays the reaction from its beginning when hits follow quickly.
    if (Animator* a = animator.get()) a->Play("HitReaction", -1, 0);
  }
  // Exactly zero counts as dead: 100 damage against 100 health goes on to the death steps.
  if (health > 0) return;
  DeathSteps();
}

void NPCHealthManager::DeathSteps() {
  if (cashPickup) {
    Random& random = Random::Current();
    const int n = random.RangeInclusive(0, 3);
    cashDropped_ = n;
    const Vec3 at = transform().position();
    for (int i = 0; i < n; ++i) {
      // Each pickup is shifted by up to half a metre on x and z, so several do not lie in one
      // spot, and is raised 0.1 m above the person's position.
      const float rx = random.Range(-0.5f, 0.5f);
      const float rz = random.Range(-0.5f, 0.5f);
      Instantiate(cashPickup, at + Vec3(rx, 0.1f, rz), Quat(1, 0, 0, 0));
    }
  }
  // A police officer's death (on foot or at the wheel of his car) frees his place, so the wanted
  // level can send another. His despawn mark goes, so that clearing the body, or the car he sits
  // in, does not count him a second time.
  if (Despawn* despawn = GetComponent<Despawn>(); despawn && despawn->cop) {
    despawn->cop = false;
    CityReports::LowerWantedCount("currentNumberOfCopNpcsInScene");
  }
  if (!killedByCity_) CityReports::ReportKill();  // crossfire among the police is no crime of the player's
  OnDie.Invoke();
  // The removal is delayed, so the object outlives this call and the ragdoll has time to fall.
  // isAlive_ is cleared last, which means OnDie listeners still see isAlive() return true.
  Destroy(&gameObject(), kBodyRemovalDelay);
  isAlive_ = false;
}

void NPCHealthManager::Die() {
  if (ragdolled_) return;
  ragdolled_ = true;
  // The person's own body and collider step aside first: kinematic, it no longer falls, and as a
  // trigger it no longer blocks the bones. The animator must be off as well, or it would keep
  // posing the skeleton that physics is about to move.
  if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
  if (auto* c = GetComponent<Collider>()) c->isTrigger = true;
  if (auto* a = GetComponent<Animator>()) a->set_enabled(false);
  if (auto* walker = GetComponent<ThirdPersonCharacter>()) walker->set_enabled(false);
  DisableRagdoll(true);
  if (!deathSoundClips.empty()) {
    if (auto* source = GetComponent<AudioSource>()) {
      const int pick = Random::Current().RangeExclusive(0, static_cast<int>(deathSoundClips.size()));
      source->clip = deathSoundClips[static_cast<std::size_t>(pick)];
      source->Play();
    }
  }
}

// Despite the name, true turns the ragdoll on. Without a `root` nothing happens.
void NPCHealthManager::DisableRagdoll(bool active) {
  // Every body under `root` dynamic while active, every collider there enabled.
  if (Transform* top = root.get()) Ragdoll::SetSimulatedBelow(*top, active);
}

void NPCHealthManager::OnCollisionEnter(const Collision& collision) {
  const Collider* other = collision.collider.get();
  // The tag is read from the struck collider's own object, not its parents, so a vehicle part
  // without the tag does not count.
  if (!other || other->gameObject().tag != "Vehicle") return;
  if (!collision.rigidbody) return;
  if (Magnitude(collision.otherVelocity) <= kRunOverSpeed) return;
  Transform* vehicle = collision.transform();
  // One more than the maximum kills from any health: with 100 it deals 101, leaving at most -1. If
  // the person is already dead this call does nothing, and Die below still makes sure the body is
  // a ragdoll, even when OnDie is not bound to it.
  GetDamage(maxHealth + 1, vehicle);
  Die();
}

}  // namespace cape
