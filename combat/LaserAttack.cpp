/*
 * Fires a continuous beam that exists as a spawned object only while it is on. Update decides each
 * frame whether firing is possible, spends or restores energy, creates the beam on the first
 * firing frame and picks the aim point; ApplyBeam then pushes and hurts what the camera ray
 * struck. LateUpdate turns the player with the camera and puts the beam back on the head, using
 * the aimPoint_ that Update left behind. laserObj links these steps: while it is null, LateUpdate
 * does nothing and beamOn() is false.
 */
#include "combat/LaserAttack.h"

#include <cmath>

#include "combat/IDamageable.h"
#include "combat/PlayerHits.h"
#include "combat/VehicleHealthManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/laser/LaserBeam.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "player/PlayerHealthManager.h"

namespace cape {

CAPE_REGISTER(LaserAttack) {
  b.state("canAttack", &LaserAttack::canAttack);
  b.state("startLaser", &LaserAttack::startLaser);
  b.state("startPoint", &LaserAttack::startPoint);
  b.state("laserObj", &LaserAttack::laserObj);
  b.field("laserPrefab", &LaserAttack::laserPrefab);
  b.field("damage", &LaserAttack::damage);
  b.field("range", &LaserAttack::range);
  b.field("detectableLayers", &LaserAttack::detectableLayers);
  b.field("forceToApplyOnObject", &LaserAttack::forceToApplyOnObject);
  b.state("endPoint", &LaserAttack::endPoint);
  b.state("laser", &LaserAttack::laser);
  b.state("cam", &LaserAttack::cam);
  b.state("animator", &LaserAttack::animator);
  b.state("playerHealthManager", &LaserAttack::playerHealthManager);
  b.state("aimPoint", &LaserAttack::aimPoint_);
  b.op("SetLaserInput", &LaserAttack::SetLaserInput);
}

void LaserAttack::SetLaserInput(bool on) { startLaser = on; }

void LaserAttack::Start() {
  cam = Camera::main();
  animator = GetComponent<Animator>();
  playerHealthManager = GetComponent<PlayerHealthManager>();
  // Without an animator startPoint stays null, and the beam is then aimed from wherever it was
  // spawned.
  if (Animator* a = animator.get()) startPoint = a->GetBoneTransform(HumanBone::Head);
  GameObject* end = GameObject::Create("Laser End");
  endPoint = &end->transform();
  // As a child of the camera, this marker stays `range` metres straight ahead of the view and
  // gives the beam a target when the ray strikes nothing. Its distance is set once here, so a
  // later change of `range` alters the ray but not the marker.
  if (Camera* c = cam.get()) end->transform().SetParent(&c->transform(), false);
  end->transform().setLocalPosition(Vec3(0, 0, range));
}

// Runs on every frame without firing, not just on the one that ends it, because the energy comes
// back here in slices: a 0.02 s frame asks for 2 * 0.02 = 0.04. Both references are cleared at
// once, so LateUpdate sees no beam in the same frame.
void LaserAttack::BeamOff(float dt) {
  if (PlayerHealthManager* p = playerHealthManager.get()) p->RegainEnergy(kEnergyPerSecond * dt);
  if (GameObject* beam = laserObj.get()) Destroy(beam);
  laserObj.reset();
  laser.reset();
}

void LaserAttack::Update() {
  const float dt = Time::deltaTime();
  Animator* a = animator.get();
  PlayerHealthManager* energy = playerHealthManager.get();
  bool blocked = false;
  for (const char* busy : {"isSprinting", "isHoldingWeapon", "grapple", "isCrawling", "DriveCar", "DriveBike"})
    if (a && a->GetBool(busy)) {
      blocked = true;
      break;
    }
  // Energy is looked at only when no animator flag blocks. A missing health manager counts as no
  // energy, which is why the firing path below can use `energy` without a null check.
  if (!blocked) {
    canAttack = energy && energy->GetEnergy() > 0;
    blocked = !canAttack;
  }
  if (blocked) {
    canAttack = false;
    // Dropping the request means the beam does not resume by itself once the block ends;
    // SetLaserInput(true) has to be called again.
    startLaser = false;
    BeamOff(dt);
    return;
  }
  if (!startLaser) {
    BeamOff(dt);
    return;
  }

  energy->ConsumeEnergy(kEnergyPerSecond * dt);
  // One beam serves the whole burst. If the prefab yields no object, laserObj stays null and the
  // next firing frame tries again.
  if (!laserObj) {
    GameObject* beam = Instantiate(laserPrefab);
    if (!beam) return;
    beam->SetActive(true);
    laserObj = beam;
    laser = beam->GetComponent<LaserBeam>();
    if (LaserBeam* l = laser.get()) {
      l->maxLength = range;
      l->hitLayers = detectableLayers;
      l->ignore = &transform();  // the beam leaves his head through his own colliders
    }
  }
  Transform& beamT = laserObj->transform();
  if (Transform* head = startPoint.get()) beamT.setPosition(head->position());
  Camera* c = cam.get();
  if (!c) return;
  RaycastHit hit;
  // The ray starts at the camera, so the target is what lies under the centre of the view and
  // `range` counts from there. The beam's direction is then worked out anew from the head to that
  // point, since the two origins differ.
  if (Physics::Raycast(c->transform().position(), c->transform().forward(), hit, range, detectableLayers)) {
    aimPoint_ = hit.point;
    beamT.setRotation(LookRotation(aimPoint_ - beamT.position()));
    ApplyBeam(hit, dt);
  } else if (Transform* end = endPoint.get()) {
    aimPoint_ = end->position();
    beamT.setRotation(LookRotation(aimPoint_ - beamT.position()));
  }
}

void LaserAttack::ApplyBeam(const RaycastHit& hit, float dt) {
  Collider* collider = hit.collider.get();
  if (!collider) return;
  Rigidbody* body = nullptr;
  // Climbs from the struck collider to the nearest object with a Rigidbody, so a hit on a child
  // part moves the whole body.
  for (GameObject* g = &collider->gameObject(); g && !body; g = g->parent()) body = g->GetComponent<Rigidbody>();
  IDamageable* target = nullptr;
  if (body) {
    // The push goes against the surface normal, into the object, and ignores its mass. With a
    // setting of 50, a 0.02 s frame adds 50 * 0.02 = 1 m/s.
    body->AddForceAtPosition(-hit.normal * forceToApplyOnObject * dt, hit.point, ForceMode::VelocityChange);
    // A struck vehicle leaves the traffic's control by the beam itself, whatever its health.
    VehicleHealthManager::TakeOutOfTraffic(body->gameObject());
    // With a body, only the body's own object is searched for something damageable; without one,
    // only the collider's object is. Parents are not searched in either case.
    target = IDamageable::On(body->gameObject());
  } else {
    target = IDamageable::On(collider->gameObject());
  }
  if (target) PlayerHits::Landing(*target);  // the beam is the player's own
  // Scaling by dt makes the damage independent of the frame rate: 50 per second is 1 in a 0.02 s
  // frame. Targets already at zero health are left alone.
  if (target && target->GetCurrentHealth() > 0) target->GetDamage(damage * dt, &transform());
}

void LaserAttack::LateUpdate() {
  GameObject* beam = laserObj.get();
  Camera* c = cam.get();
  if (!beam || !c) return;
  // Only the camera's yaw is taken, so looking up or down does not tilt the body. The turn comes
  // before the head is read below, because it moves the head too.
  const float yaw = ToEuler(c->transform().rotation()).y;
  transform().setRotation(Euler(0, yaw, 0));
  // Back on the head where this frame's animation put it, still aimed at the same point.
  if (Transform* head = startPoint.get()) {
    beam->transform().setPosition(head->position());
    beam->transform().setRotation(LookRotation(aimPoint_ - head->position()));
  }
}

}  // namespace cape
