#pragma once
// A small armed world for the weapon tests: its own engine with the game's assets, a hero with
// the humanoid animator, a WeaponManager and a weapon holder ("Empty", "Pistol", "Rifle",
// "Shotgun"), templates made in code (projectile, effects, pickups), and a damageable probe.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "combat/Bullet.h"
#include "combat/EquippingAndUnequipping.h"
#include "combat/Gun.h"
#include "combat/IDamageable.h"
#include "combat/WeaponManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

// Something that can be hurt: records what it was dealt.
class DamageProbe : public Component, public IDamageable {
  CAPE_COMPONENT(DamageProbe)
public:
  TemplateRef hitImpact;
  float health = 100;
  int hits = 0;
  Ref<Transform> lastAttacker;
  const TemplateRef& damageEffect() const override { return hitImpact; }
  void GetDamage(float amount, Transform* attacker) override {
    health -= amount;
    ++hits;
    lastAttacker = attacker;
  }
  float GetCurrentHealth() const override { return health; }
};

// A template made in code from its JSON root entry.
inline TemplateRef MakeTemplate(const std::string& file, const Json& root) {
  return TemplateRef{std::make_shared<const Template>(Template{file, root})};
}

inline constexpr int kPickupsLayer = 16;

class CombatRig {
public:
  explicit CombatRig(float frameSeconds = 0.02f) : world(frameSeconds) {
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    hero = world.Spawn("Hero");
    hero->tag = "Player";
    animator = hero->AddComponent<Animator>();
    animator->controller = LoadAnimatorController("animators/Humanoid.json");
    holder = world.Spawn("WeaponHolder", hero);
    world.Spawn("Empty", holder);
    pistol = AddGun("Pistol", GunType::Pistol);
    rifle = AddGun("Rifle", GunType::Rifle);
    shotgun = AddGun("Shotgun", GunType::Rifle);
    weapons = hero->AddComponent<WeaponManager>();
    weapons->weaponHolder = &holder->transform();
    weapons->switchRate = 0.5f;
  }

  // A gun model under the holder, firing the plain projectile from one muzzle 1 m ahead of the
  // hero along +Z, from a magazine of 30 with 90 in reserve.
  Gun* AddGun(const std::string& name, GunType type) {
    GameObject* model = world.Spawn(name, holder);
    model->AddComponent<AudioSource>()->playOnAwake = false;
    Gun* gun = model->AddComponent<Gun>();
    gun->weaponName = name;
    gun->gunType = type;
    gun->fireButton = "Fire";
    gun->fireRate = 0.09f;
    gun->magLimit = 30;
    gun->bulletsInCurrentMag = 30;
    gun->totalBullets = 90;
    gun->damage = 25;
    gun->force = 10;
    gun->bulletSpeed = 5;  // 0.01 kg: 500 m/s
    gun->bulletDestroyTime = 3;
    gun->bulletPrefab = BulletTemplate();
    gun->fireClip = SynthClip("gunshot");
    gun->dryFireClip = SynthClip("dry_fire");
    gun->correctAiming = false;
    GameObject* muzzle = world.Spawn("Muzzle", model);
    muzzle->transform().setLocalPosition(Vec3(0, 1.4f, 1));
    gun->shootPoints.emplace_back(&muzzle->transform());
    return gun;
  }

  // A 2 cm ball of 10 g with continuous detection, carrying a Bullet.
  static TemplateRef BulletTemplate() {
    return MakeTemplate("test/Bullet.json", Json::parse(R"({"name": "Bullet", "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.02}},
      {"type": "Rigidbody", "fields": {"mass": 0.01, "useGravity": false, "collisionDetectionMode": 1}},
      {"type": "Bullet"}]})"));
  }
  static TemplateRef Effect(const std::string& name) {
    return MakeTemplate("test/" + name + ".json", Json{{"name", name}});
  }
  // A pickup of `weapon` on the pickups layer (a trigger sphere of 0.5 m).
  static TemplateRef PickupTemplate(const std::string& weapon) {
    return MakeTemplate("test/" + weapon + "Pickup.json",
                        Json{{"name", weapon + "Pickup"},
                             {"layer", kPickupsLayer},
                             {"components", Json::array({Json{{"type", "SphereCollider"},
                                                              {"fields", {{"radius", 0.5}, {"isTrigger", true}}}},
                                                         Json{{"type", "IdentifiableGun"},
                                                              {"fields", {{"weaponName", weapon},
                                                                          {"totalBullets", 12},
                                                                          {"bulletsInCurrentMag", 6},
                                                                          {"destroyDistance", 100}}}}})}});
  }

  void Step(int frames = 1) { world.Step(frames); }
  VirtualInput& buttons() { return VirtualInput::Layer(1); }
  // Holds the fire button for `frames` frames (pressed in the first), then lets go.
  void HoldFire(int frames) {
    buttons().SetButtonDown("Fire");
    Step(frames);
    buttons().SetButtonUp("Fire");
    Step();
  }
  int Count(const std::string& name) const {
    int n = 0;
    world.engine.ForEachLiveObject([&](GameObject& o) { n += o.name == name && o.activeInHierarchy(); });
    return n;
  }
  // The last live object of that name (the newest copy of a template).
  GameObject* Last(const std::string& name) const {
    GameObject* found = nullptr;
    world.engine.ForEachLiveObject([&](GameObject& o) { if (o.name == name) found = &o; });
    return found;
  }
  std::string drawnName() const {
    GameObject* d = weapons->drawnWeapon();
    return d ? d->name : "";
  }

  SceneTestContext world;
  GameObject* hero = nullptr;
  GameObject* holder = nullptr;
  Animator* animator = nullptr;
  Gun* pistol = nullptr;
  Gun* rifle = nullptr;
  Gun* shotgun = nullptr;
  WeaponManager* weapons = nullptr;
};

}  // namespace cape::test
