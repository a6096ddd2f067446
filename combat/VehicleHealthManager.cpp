#include "combat/VehicleHealthManager.h"

#include "combat/Bullet.h"

#include "combat/CityReports.h"
#include "combat/IDamageable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/BikeController.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/Despawn.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "vehicles/BikeComponents.h"
#include "vehicles/CarComponents.h"

namespace cape {

CAPE_REGISTER(VehicleHealthManager) {
  b.field("OnDie", &VehicleHealthManager::OnDie);
  b.field("hitImpact", &VehicleHealthManager::hitImpact);
  b.state("isAlive", &VehicleHealthManager::isAlive_);
  b.state("killedByCity", &VehicleHealthManager::killedByCity_);
  b.state("health", &VehicleHealthManager::health);
  b.field("maxHealth", &VehicleHealthManager::maxHealth);
  b.field("fireEffect", &VehicleHealthManager::fireEffect);
  b.field("explosionEffect", &VehicleHealthManager::explosionEffect);
  b.field("explosionSound", &VehicleHealthManager::explosionSound);
  b.field("bodyParts", &VehicleHealthManager::bodyParts);
  b.field("destroyedMaterial", &VehicleHealthManager::destroyedMaterial);
  b.op("Damage", &VehicleHealthManager::Damage);
}

namespace {
constexpr float kExplosionStrength = 20;   // m/s of velocity change at the centre
// A blast centre below the vehicle makes the push point upwards.
constexpr float kExplosionDepth = 0.5f;    // metres below the vehicle's position
constexpr float kExplosionRadius = 7;      // metres
constexpr float kExplosionLift = 3;        // upwards modifier, metres
constexpr float kSoundLifetime = 3;        // seconds
}  // namespace

void VehicleHealthManager::Start() {
  ShowFire(false);
  isAlive_ = true;
  health = maxHealth;
}

void VehicleHealthManager::ShowFire(bool shown) {
  if (GameObject* fire = fireEffect.get()) fire->SetActive(shown);
}

void VehicleHealthManager::Update() {
  // With maxHealth 100 the burning starts below 25 and takes about 250 frames to reach zero. The
  // test for health above 0 ends it there.
  if (health > 0 && health < kFireShare * maxHealth) {
    GetDamage(kBurnPerFrame, &transform());
    ShowFire(true);
  }
}

void VehicleHealthManager::GetDamage(float amount, Transform* attacker) {
  if (!isAlive_) return;
  if (health > 0) {
    health -= amount;
    killedByCity_ = Bullet::FiredByCity(attacker);
    TakeOutOfTraffic(gameObject());
  }
  if (health > 0) {
    if (health < kFireShare * maxHealth) ShowFire(true);
    return;
  }
  isAlive_ = false;
  if (explosionEffect) AddExplosionEffect();
  if (explosionSound) PlayDestroySound();
  if (destroyedMaterial) ChangeMaterial();
  OnDie.Invoke();
  if (FindComponentByType(gameObject(), "CopVehicleAI")) {
    CityReports::LowerWantedCount("currentNumberOfCopVehiclesInScene");
    // Counted now: clearing the wreck away later must not count it again.
    if (Despawn* despawn = GetComponent<Despawn>()) despawn->cop = false;
  }
  if (!killedByCity_) CityReports::ReportKill();  // wrecked by police fire: no crime of the player's
  KillOccupant();
  Destroy(&gameObject(), kWreckRemovalDelay);
}

void VehicleHealthManager::AddExplosionEffect() {
  const Vec3 at = transform().position();
  Instantiate(explosionEffect, at, Quat(1, 0, 0, 0), &transform());
  // The effect appears even without a Rigidbody; only the throw needs one. VelocityChange ignores
  // mass, so a heavy vehicle is thrown as hard as a light one.
  if (auto* rb = GetComponent<Rigidbody>())
    rb->AddExplosionForce(kExplosionStrength, at + Vec3(0, -kExplosionDepth, 0), kExplosionRadius, kExplosionLift,
                          ForceMode::VelocityChange);
}

void VehicleHealthManager::PlayDestroySound() {
  GameObject* o = GameObject::Create("audioObj");
  auto* source = o->AddComponent<AudioSource>();
  source->clip = explosionSound;
  source->Play();
  Destroy(o, kSoundLifetime);
}

void VehicleHealthManager::ChangeMaterial() {
  for (const Ref<MeshRenderer>& part : bodyParts)
    if (MeshRenderer* r = part.get()) r->setSharedMaterial(destroyedMaterial);
}

void VehicleHealthManager::TakeOutOfTraffic(GameObject& vehicle) {
  // A hit car or bike is driven no more: its driver character stops driving, the engine keeps
  // running. The player's own ride stays his to drive.
  AIVehicle* ai = vehicle.GetComponent<AIVehicle>();
  if (ai && ai->drivenByPlayer()) return;
  if (vehicle.GetComponent<CarController>()) {
    if (auto* record = vehicle.GetComponent<CarComponents>()) record->driving = false;
  } else if (vehicle.GetComponent<BikeController>()) {
    if (auto* record = vehicle.GetComponent<BikeComponents>()) record->driving = false;
  } else {
    return;  // only vehicles with driving physics are driven
  }
  if (ai) ai->StopDriving();
}

void VehicleHealthManager::KillOccupant() {
  // The seat is the `sitPoint` of the vehicle's CarComponents (else BikeComponents) record, taken
  // as the reference it is (every police car has the same name, so its path names another car's
  // seat); whoever sits there is the first thing below it that can be hurt.
  Transform* seat = nullptr;
  if (const CarComponents* car = GetComponent<CarComponents>()) seat = car->sitPoint.get();
  else if (const BikeComponents* bike = GetComponent<BikeComponents>()) seat = bike->sitPoint.get();
  if (!seat) return;
  std::vector<Component*> below;
  seat->gameObject().GetComponentsInChildren<Component>(below, true);
  for (Component* comp : below)
    if (auto* d = dynamic_cast<IDamageable*>(comp)) {
      d->GetDamage(kOccupantDamage, &transform());
      return;
    }
}

}  // namespace cape
