/*
 * Runs one gun from trigger to reload. Update() reads the buttons, advances the shot timer and
 * calls FinaliseShot(), which calls Fire() once the timer has reached fireRate. Fire() aims, then
 * spawns a projectile, flash and shells for each shoot point. An empty magazine merely raises a
 * reload request: rounds move from totalBullets to the magazine in Reload(), which is registered
 * as an op and not called from Update(). AimCorrection() serves both Update() and Fire().
 */
#include "combat/Gun.h"

#include <cmath>

#include "combat/Bullet.h"
#include "combat/WarheadRPG.h"
#include "combat/WeaponManager.h"
#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Rigidbody.h"
#include "player/IK.h"

namespace cape {

CAPE_REGISTER(Gun) {
  b.field("autoFire", &Gun::autoFire);
  b.field("aimTowardsPlayer", &Gun::aimTowardsPlayer);
  b.field("fireButton", &Gun::fireButton);
  b.field("aimButton", &Gun::aimButton);
  b.field("reloadButton", &Gun::reloadButton);
  b.state("fire", &Gun::fire);
  b.state("reload", &Gun::reload);
  b.state("aim", &Gun::aim);
  b.field("weaponName", &Gun::weaponName);
  b.field("gunType", &Gun::gunType);
  b.field("shootingMode", &Gun::shootingMode);
  b.field("damage", &Gun::damage);
  b.field("force", &Gun::force);
  b.field("fireRate", &Gun::fireRate);
  b.state("fireCounter", &Gun::fireCounter);
  b.field("magLimit", &Gun::magLimit);
  b.field("totalBullets", &Gun::totalBullets);
  b.field("bulletsInCurrentMag", &Gun::bulletsInCurrentMag);
  b.field("isReloading", &Gun::isReloading);
  b.field("correctAiming", &Gun::correctAiming);
  b.field("enableAiming", &Gun::enableAiming);
  b.field("isAiming", &Gun::isAiming);
  b.field("aimPosition", &Gun::aimPosition);
  b.field("aimFieldOfView", &Gun::aimFieldOfView);
  b.field("aimSensitivity", &Gun::aimSensitivity);
  b.state("originalPosition", &Gun::originalPosition);
  b.state("originalFieldOfView", &Gun::originalFieldOfView);
  b.state("targetPosition", &Gun::targetPosition);
  b.field("bulletPrefab", &Gun::bulletPrefab);
  b.field("shootPoints", &Gun::shootPoints);
  b.field("aimCorrector", &Gun::aimCorrector);
  b.field("bulletSpeed", &Gun::bulletSpeed);
  b.field("bulletRotationCorrector", &Gun::bulletRotationCorrector);
  b.field("bulletDestroyTime", &Gun::bulletDestroyTime);
  b.field("fireClip", &Gun::fireClip);
  b.field("dryFireClip", &Gun::dryFireClip);
  b.field("muzzleFlash", &Gun::muzzleFlash);
  b.field("flashPositionCorrector", &Gun::flashPositionCorrector);
  b.field("flashRotationCorrector", &Gun::flashRotationCorrector);
  b.field("flashDestroyTime", &Gun::flashDestroyTime);
  b.field("shellPrefab", &Gun::shellPrefab);
  b.field("shellExitPoints", &Gun::shellExitPoints);
  b.field("shellRotationCorrector", &Gun::shellRotationCorrector);
  b.field("shellDestroyTime", &Gun::shellDestroyTime);
  b.field("audioSource", &Gun::audioSource);
  b.state("animator", &Gun::animator);
  b.state("player", &Gun::player);
  b.op("Reload", &Gun::Reload);
  b.op("PlayReloadAudio", &Gun::PlayReloadAudio);
}

namespace {
// Turns `who` about the vertical axis to face `target` (pitch and roll 0).
void FaceYaw(Transform& who, Vec3 target) {
  // atan2(x, z) measures from +z towards +x: a target straight along +x gives atan2(1, 0), a yaw
  // of 90 degrees.
  const Vec3 d = Normalized(target - who.position());
  const float yaw = std::atan2(d.x, d.z) * Rad2Deg;
  who.setRotation(Euler(0, yaw, 0));
}
}  // namespace

void Gun::Start() {
  if (WeaponManager* holder = GetComponentInParent<WeaponManager>(true)) animator = holder->GetComponent<Animator>();
  if (GameObject* p = Engine::Current().FindWithTag("Player")) player = &p->transform();
  if (!bulletPrefab || shootPoints.empty()) {
    Log::Error("No Bullet or ShootPoint found!");
    return;
  }
  audioSource = GetComponent<AudioSource>();
}

void Gun::Update() {
  if (aimTowardsPlayer) AimCorrection();

  const VirtualInput& input = VirtualInput::Layer(1);
  // An autoFire gun holds its trigger down every frame, so the timer and the magazine decide when
  // it shoots.
  if (autoFire) fire = true;
  else if (fireButton.empty()) fire = false;
  else fire = shootingMode == ShootingMode::Semi ? input.GetButtonDown(fireButton) : input.GetButton(fireButton);

  // The optional aim and reload buttons: a press is a request for this frame.
  aim = !aimButton.empty() && input.GetButtonDown(aimButton);
  reload = !reloadButton.empty() && input.GetButtonDown(reloadButton);
  if (aim) isAiming = !isAiming;
  if (reload && !isReloading && totalBullets >= 1 && bulletsInCurrentMag < magLimit)
    if (Animator* a = animator.get()) a->SetBool("isReloading", true);

  // Counts before the trigger is looked at, so this frame's time is included: with fireRate 0.5
  // and frames of 0.25 s, a shot is possible again on the second frame after the last one.
  if (fireCounter < fireRate) fireCounter += Time::deltaTime();

  bool skipReloadCheck = false;
  if (fire) {
    if (isReloading) {
      skipReloadCheck = true;
    } else if (bulletsInCurrentMag >= 1) {
      FinaliseShot();
    } else if (dryFireClip) {
      PlayOnce(dryFireClip);
      isAiming = false;
    }
  }

  // The automatic reload request: the flag lives for one frame, the animator bool until Reload().
  if (!skipReloadCheck && !isReloading && totalBullets >= 1 && bulletsInCurrentMag <= 0) {
    isReloading = true;
    if (Animator* a = animator.get()) a->SetBool("isReloading", true);
  } else {
    isReloading = false;
  }

  if (enableAiming) {
    if (isReloading) isAiming = false;
    transform().setLocalPosition(targetPosition);
  }
}

void Gun::FinaliseShot() {
  if (fireCounter < fireRate) return;  // too early: the shot (and a Semi press) is lost
  Fire();
  // Comes after Fire(), so turning the shooter cannot change the direction the shots have already
  // been given.
  if (Animator* a = animator.get())
    if (Transform* aim = aimCorrector.get()) FaceYaw(a->transform(), aim->position());
}

void Gun::Fire() {
  // Needed even though Update() may have called it: without aimTowardsPlayer this is the only
  // call, and with correctAiming the shoot points must face aimCorrector before the shots copy
  // their rotation.
  AimCorrection();
  fireCounter = 0;
  for (const Ref<Transform>& point : shootPoints) {
    Transform* sp = point.get();
    if (!sp) continue;
    if (GameObject* shot = Instantiate(bulletPrefab, sp->position(), sp->rotation())) {
      shot->transform().Rotate(bulletRotationCorrector, Space::Self);
      // Pushes along the shoot point, not the shot, so bulletRotationCorrector turns the
      // projectile without bending its launch direction. As an impulse it gives bulletSpeed
      // divided by mass: 100 on 0.5 kg is 200 m/s.
      if (auto* rb = shot->GetComponent<Rigidbody>()) rb->AddForce(sp->forward() * float(bulletSpeed), ForceMode::Impulse);
      if (auto* bullet = shot->GetComponent<Bullet>()) {
        bullet->damage = damage;
        // A force of 5 becomes a push of 50 newton-seconds.
        bullet->force = 10 * force;
        bullet->firedByCity = autoFire || aimTowardsPlayer;  // an armed person's or officer's gun
      }
      if (auto* warhead = shot->GetComponent<WarheadRPG>()) warhead->damage = static_cast<int>(damage);
      Destroy(shot, bulletDestroyTime);
    }
    SpawnMuzzleFlash(*sp);
    // Runs once per shoot point and covers all exits: two points and two exits make four shells.
    SpawnShells();
    // The magazine is not checked between points: three shoot points on a last round leave -2.
    bulletsInCurrentMag -= 1;
  }
  // One sound per shot, however many shoot points fired.
  PlayOnce(fireClip);
}

void Gun::AimCorrection() {
  Transform* aimPoint = aimCorrector.get();
  // The player found at start may have been one of the playable characters that removed
  // themselves in the first frame: look again while the reference is empty.
  if (aimTowardsPlayer && !player)
    if (GameObject* p = Engine::Current().FindWithTag("Player")) player = &p->transform();
  if (aimTowardsPlayer && aimPoint && player) {
    aimPoint->setPosition(player->position() + player->up() * kPlayerAimHeight);
    if (IK* ik = GetComponentInParent<IK>(true)) {
      ik->lookAtTransform = aimPoint;
      // The body turns before the shoot points are aimed below, since turning it afterwards would
      // swing points parented under it off the target.
      FaceYaw(ik->transform(), aimPoint->position());
    }
  }
  if (correctAiming && aimPoint)
    for (const Ref<Transform>& point : shootPoints)
      if (Transform* sp = point.get()) sp->LookAt(aimPoint->position());
}

void Gun::SpawnMuzzleFlash(Transform& shootPoint) {
  if (!muzzleFlash) return;
  GameObject* flash = Instantiate(muzzleFlash, shootPoint.position(), shootPoint.rotation(), &shootPoint);
  if (!flash) return;
  // As a child of the shoot point the flash follows the gun, and the corrector is an offset in the
  // shoot point's space that replaces the spawn position.
  flash->transform().setLocalPosition(flashPositionCorrector);
  flash->transform().Rotate(flashRotationCorrector, Space::Self);
  Destroy(flash, flashDestroyTime);
}

void Gun::SpawnShells() {
  if (!shellPrefab) return;
  for (const Ref<Transform>& point : shellExitPoints) {
    Transform* exit = point.get();
    if (!exit) continue;
    GameObject* shell = Instantiate(shellPrefab, exit->position(), exit->rotation());
    if (!shell) continue;
    shell->transform().Rotate(shellRotationCorrector, Space::Self);
    if (auto* rb = shell->GetComponent<Rigidbody>())
      rb->AddForce(exit->up() * kShellUpImpulse + exit->right() * kShellRightImpulse, ForceMode::Impulse);
    Destroy(shell, shellDestroyTime);
  }
}

// Every branch moves rounds without making or losing any: totalBullets plus bulletsInCurrentMag is
// the same before and after. The reload also ends when there was nothing left to move.
void Gun::Reload() {
  if (bulletsInCurrentMag <= 0) {
    // Added, not replaced: a count below 0 (several shoot points) is made up from the new bullets.
    if (totalBullets >= magLimit) {
      // With magLimit 30, -2 in the magazine and 100 in reserve become 28 and 70.
      bulletsInCurrentMag += magLimit;
      totalBullets -= magLimit;
    } else if (totalBullets > 0) {
      bulletsInCurrentMag += totalBullets;
      totalBullets = 0;
    }
  } else if (magLimit - bulletsInCurrentMag < totalBullets) {
    // The reserve is reduced first because the amount comes from the old magazine count: 10 of 30
    // with 50 in reserve become 30 and 30.
    totalBullets -= magLimit - bulletsInCurrentMag;
    bulletsInCurrentMag = magLimit;
  } else {
    // The reserve can at most fill the gap here: 10 of 30 with 15 left become 25 and 0.
    bulletsInCurrentMag += totalBullets;
    totalBullets = 0;
  }
  isReloading = false;
  if (Animator* a = animator.get()) a->SetBool("isReloading", false);
}

void Gun::PlayReloadAudio(AudioClipRef reloadAudio) { PlayOnce(reloadAudio); }

void Gun::PlayOnce(const AudioClipRef& clip) {
  if (AudioSource* source = audioSource.get(); source && clip) source->PlayOneShot(clip);
}

}  // namespace cape
