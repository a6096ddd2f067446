/*
 * Starts blows and lands them in two separate steps. Update paces the animator's attack trigger,
 * and ApplyDamageToTarget, called from outside, searches a sphere ahead of the fighter and hurts
 * what it finds. The landing step checks neither canAttack nor the counter, so a blow already
 * under way still lands after the conditions for starting one have ended. Both outcomes are voiced
 * through the audio source that Start creates.
 */
#include "combat/MeleeCombatSystem.h"

#include "combat/IDamageable.h"
#include "combat/PlayerHits.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"

namespace cape {

CAPE_REGISTER(MeleeCombatSystem) {
  b.state("canAttack", &MeleeCombatSystem::canAttack);
  b.state("attack", &MeleeCombatSystem::attack);
  b.field("waitForNextCombo", &MeleeCombatSystem::waitForNextCombo);
  b.state("counter", &MeleeCombatSystem::counter);
  b.field("detectionRadius", &MeleeCombatSystem::detectionRadius);
  b.field("detectableLayers", &MeleeCombatSystem::detectableLayers);
  b.field("hitSounds", &MeleeCombatSystem::hitSounds);
  b.field("airWooshSounds", &MeleeCombatSystem::airWooshSounds);
  b.field("hitFlash", &MeleeCombatSystem::hitFlash);
  b.state("animator", &MeleeCombatSystem::animator);
  b.state("audioSource", &MeleeCombatSystem::audioSource);
  b.op("SetMeleeAttackInput", &MeleeCombatSystem::SetMeleeAttackInput);
  b.op("ApplyDamageToTarget", &MeleeCombatSystem::ApplyDamageToTarget);
}

namespace {
constexpr float kFlashLifetime = 1;  // seconds a hit flash stays before it is removed
}

void MeleeCombatSystem::Start() {
  animator = GetComponent<Animator>();
  // The blows get a source on a child object, so setting their clips leaves an AudioSource on the
  // fighter itself alone, such as the one NPCHealthManager uses for the death cry.
  GameObject* o = gameObject().AddChild(std::make_unique<GameObject>("Combat AudioSource"));
  auto* source = o->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = false;
  audioSource = source;
}

void MeleeCombatSystem::SetMeleeAttackInput(bool a) { attack = a; }

void MeleeCombatSystem::Update() {
  Animator* a = animator.get();
  // A null animator makes this false, which is what protects the SetTrigger call below.
  canAttack = a && a->GetBool("OnGround") && !a->GetBool("isHoldingWeapon") && !a->GetBool("DriveCar") &&
              !a->GetBool("DriveBike") && a->GetFloat("Forward") < kRunForward;
  // The counter starts at 0 and runs even while attacking is impossible, so the first blow also
  // waits the full pause. `attack` is not cleared on use: held input triggers again after each
  // pause.
  if (counter < waitForNextCombo) counter += Time::deltaTime();
  if (canAttack && counter >= waitForNextCombo && attack) {
    counter = 0;
    a->SetTrigger("meleeAttack");
  }
}

void MeleeCombatSystem::ApplyDamageToTarget(float damage) {
  Transform& t = transform();
  // For a fighter at the origin facing +z the centre is (0, 1, 0.4); a radius of 0.5 then covers
  // heights from 0.5 to 1.5 m and reaches 0.9 m ahead.
  const Vec3 centre = t.position() + t.up() * kReachUp + t.forward() * kReachForward;
  const std::vector<Collider*> found = Physics::OverlapSphere(centre, detectionRadius, detectableLayers);
  if (found.empty()) {
    PlaySound(airWooshSounds);
    return;
  }
  for (Collider* c : found) {
    if (!c) continue;
    IDamageable* target = IDamageable::InParents(c->gameObject());
    // A wall or prop on the detectable layers sounds like a miss, but the loop goes on, so a
    // person beside it is still hit.
    if (!target) {
      PlaySound(airWooshSounds);
      continue;
    }
    const Vec3 at = c->ClosestPointOnBounds(centre);
    // City people fight with this component too, so the tag keeps their blows from being passed on
    // as the player's.
    if (gameObject().CompareTag("Player")) PlayerHits::Landing(*target);
    target->GetDamage(damage, &t);
    if (hitFlash)
      if (GameObject* flash = Instantiate(hitFlash, at, Quat(1, 0, 0, 0))) Destroy(flash, kFlashLifetime);
    PlaySound(hitSounds);
  }
}

void MeleeCombatSystem::PlaySound(const std::vector<AudioClipRef>& clips) {
  AudioSource* source = audioSource.get();
  if (!source) return;
  // The upper bound is excluded, so three clips give an index from 0 to 2. The source holds one
  // clip at a time: when a blow strikes several colliders, the last one's choice replaces the
  // earlier ones.
  if (!clips.empty())
    source->clip = clips[static_cast<std::size_t>(Random::Current().RangeExclusive(0, static_cast<int>(clips.size())))];
  if (source->clip) source->Play();
}

}  // namespace cape
