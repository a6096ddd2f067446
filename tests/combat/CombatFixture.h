#pragma once
// A street for fights: a static ground slab (top at y = 0) in a world that reads the game's
// assets, a probe that records the damage it takes, and spawn helpers for a person (the walker
// with the humanoid animator, a ragdoll and its health) and a parked car.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/IDamageable.h"
#include "combat/NPCHealthManager.h"
#include "combat/VehicleHealthManager.h"
#include "platform/kit/ragdoll/Ragdoll.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape::test {

// Takes every hit and keeps it: the amount and who dealt it.
class HitRecorder : public Component, public IDamageable {
  CAPE_COMPONENT(HitRecorder)
public:
  float health = 100;
  std::vector<float> hits;
  std::vector<std::string> attackers;  // object names
  const TemplateRef& damageEffect() const override { return effect; }
  TemplateRef effect;
  void GetDamage(float amount, Transform* attacker) override {
    hits.push_back(amount);
    attackers.push_back(attacker ? attacker->gameObject().name : "");
    health -= amount;
  }
  float GetCurrentHealth() const override { return health; }
  float total() const {
    float t = 0;
    for (float h : hits) t += h;
    return t;
  }
};

class CombatFixture : public ::testing::Test {
protected:
  CombatFixture();

  BoxCollider* StaticBox(const std::string& name, Vec3 centre, Vec3 size);
  // A person standing at `feet` facing +Z: the walker, the humanoid animator, the ragdoll under
  // its hips and an NPCHealthManager of `health` whose OnDie calls Die (as the people's data does).
  NPCHealthManager* SpawnPerson(const std::string& name, Vec3 feet, float health = 30);
  // A 4 x 1.4 x 2 m car body on the ground at `at`: the body and health on the root, its
  // collider on a child (so lookups go up to the root), a hidden fire child.
  VehicleHealthManager* SpawnCar(const std::string& name, Vec3 at, float health = 100);
  HitRecorder* SpawnProbe(const std::string& name, Vec3 at, Vec3 size = Vec3(0.5f));

  // A template file in the test's assets ("templates/<name>.json").
  TemplateRef WriteTemplate(const std::string& name, const std::string& json);
  // How many live root objects are named `name`.
  int CountNamed(const std::string& name) const;

  TempAssets assets;
  SceneTestContext world{0.02f};
};

}  // namespace cape::test
