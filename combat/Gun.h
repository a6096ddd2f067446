#pragma once
// A firearm model: the player's guns and those of armed city people. It hangs under a
// character's weapon holder and runs only while WeaponManager has it drawn (active).
//
// Every frame it reads its fire input (the virtual button `fireButton`: a press in Semi mode,
// held in Auto mode; always with `autoFire`), and a shot that comes at least `fireRate` seconds
// after the previous one spawns one `bulletPrefab` per shoot point, launched with an impulse of
// `bulletSpeed` along the point's forward, with a muzzle flash, shell casings and the fire sound;
// then the holder turns to face `aimCorrector`. An empty magazine dry-fires and, while the
// reserve holds bullets, asks the holder's animator to reload ("isReloading"); the reload
// animation's event completes it through WeaponManager.Reload -> Reload().
#include <string>
#include <vector>

#include "combat/GunType.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class Gun : public Component {
  CAPE_COMPONENT(Gun)
public:
  bool autoFire = false;          // fire without input, as if the button were held (armed people)
  bool aimTowardsPlayer = false;  // aim at the player every frame (armed people)
  std::string fireButton;         // virtual button that fires
  std::string aimButton;          // virtual button whose press toggles isAiming ("" = none)
  std::string reloadButton;       // virtual button whose press asks for a reload ("" = none)
  std::string weaponName = "weapon";  // shown on the HUD; pickups match weapon models by it
  GunType gunType = GunType::Pistol;
  ShootingMode shootingMode = ShootingMode::Semi;
  int damage = 0;                        // per projectile
  FloatInRange<1, 100> force = 1;        // push per projectile; a Bullet pushes with 10 x this
  float fireRate = 0;                    // minimum seconds from one shot to the next
  NonNegativeInt magLimit = 0;           // magazine size
  int totalBullets = 0;                  // reserve outside the magazine
  int bulletsInCurrentMag = 0;           // may go below 0 with several shoot points
  bool isReloading = false;              // true for one frame when an automatic reload starts
  bool correctAiming = true;             // turn the shoot points towards aimCorrector before each shot
  bool enableAiming = true;              // hold the gun at targetPosition every frame
  bool isAiming = false;                 // toggled by the aim request; drives nothing else
  Vec3 aimPosition{0.0f};                // local position meant for aiming down the sights (unused)
  float aimFieldOfView = 0;              // degrees, meant for aiming (unused)
  FloatInRange<1, 10> aimSensitivity = 1;  // meant for aiming (unused)
  TemplateRef bulletPrefab;              // the projectile
  std::vector<Ref<Transform>> shootPoints;  // muzzles; one projectile leaves each per shot
  Ref<Transform> aimCorrector;           // the aim point
  FloatInRange<1, 1000> bulletSpeed = 1; // launch impulse, newton-seconds (speed = this / mass)
  Vec3 bulletRotationCorrector{0.0f};    // euler degrees, extra local turn of a projectile
  float bulletDestroyTime = 0;           // seconds until a projectile is removed
  AudioClipRef fireClip;                 // once per shot
  AudioClipRef dryFireClip;              // firing with an empty magazine
  TemplateRef muzzleFlash;               // spawned under each shoot point per shot; may be empty
  Vec3 flashPositionCorrector{0.0f};     // local position of the flash under its shoot point
  Vec3 flashRotationCorrector{0.0f};     // euler degrees
  float flashDestroyTime = 0;            // seconds
  TemplateRef shellPrefab;               // casing; may be empty
  std::vector<Ref<Transform>> shellExitPoints;  // one casing leaves each per shoot point per shot
  Vec3 shellRotationCorrector{0.0f};     // euler degrees
  float shellDestroyTime = 0;            // seconds
  Ref<AudioSource> audioSource;          // replaced at start by the one on the gun's own object

  // The casing's ejection impulse along the exit point's up and right axes, newton-seconds.
  static constexpr float kShellUpImpulse = 2.5f;
  static constexpr float kShellRightImpulse = 3.0f;
  // Armed people aim this far above the player's feet, metres.
  static constexpr float kPlayerAimHeight = 1.5f;

  // Completes a reload: fills the magazine from the reserve and clears the reload flags.
  void Reload();
  void PlayReloadAudio(AudioClipRef reloadAudio);

  void Start() override;
  void Update() override;

private:
  void FinaliseShot();
  void Fire();
  void AimCorrection();
  void SpawnMuzzleFlash(Transform& shootPoint);
  void SpawnShells();
  void PlayOnce(const AudioClipRef& clip);

  bool fire = false;    // fire input of this frame
  bool reload = false;  // a reload request of this frame
  bool aim = false;     // an aim toggle request of this frame
  float fireCounter = 0;  // seconds since the last shot, counted up to fireRate
  Vec3 originalPosition{0.0f};
  float originalFieldOfView = 0;
  Vec3 targetPosition{0.0f};  // local position applied by the aim step
  Ref<Animator> animator;     // on the object of the WeaponManager above the gun
  Ref<Transform> player;      // the object tagged "Player"
};

}  // namespace cape
