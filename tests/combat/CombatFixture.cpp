/*
 * Builds the street that the fight tests run in. The constructor points the world at the test's
 * own asset folder and lays the ground, so both are in place before a test body spawns anything.
 * The spawn helpers hand back the component a test works with rather than its object, and
 * templates written later land in that same folder.
 */
#include "tests/combat/CombatFixture.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/AssetDatabase.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/CapsuleCollider.h"

namespace cape::test {

// No fields are registered, so tests read the recorded hits straight from the members.
CAPE_REGISTER(HitRecorder) {}

CombatFixture::CombatFixture() {
  assets.WriteProject({"Scene"});
  assets.Write("scenes/Scene.json", R"({"objects": []})");
  world.UseAssets(assets.dir);
  StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
}

BoxCollider* CombatFixture::StaticBox(const std::string& name, Vec3 centre, Vec3 size) {
  GameObject* o = world.Spawn(name);
  o->transform().setPosition(centre);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

NPCHealthManager* CombatFixture::SpawnPerson(const std::string& name, Vec3 feet, float health) {
  GameObject* o = world.Spawn(name);
  o->transform().setPosition(feet);
  auto* capsule = o->AddComponent<CapsuleCollider>();
  // Half of the 1.8 height, so the capsule runs from the feet at 0 up to 1.8.
  capsule->center = Vec3(0, 0.9f, 0);
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  auto* body = o->AddComponent<Rigidbody>();
  body->mass = 70;
  o->AddComponent<Animator>()->controller =
      AnimatorControllerRef{AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json")};
  o->AddComponent<ThirdPersonCharacter>();
  o->AddComponent<AudioSource>()->playOnAwake = false;
  auto* ragdoll = o->AddComponent<Ragdoll>();
  auto* npc = o->AddComponent<NPCHealthManager>();
  npc->maxHealth = health;
  // Needs the ragdoll added above, whose root it takes.
  npc->root.reset(ragdoll->root());
  npc->OnDie.AddListener([npc] { npc->Die(); });
  return npc;
}

VehicleHealthManager* CombatFixture::SpawnCar(const std::string& name, Vec3 at, float health) {
  GameObject* o = world.Spawn(name);
  o->transform().setPosition(at);
  GameObject* shell = world.Spawn("Body", o);
  shell->tag = "Vehicle";
  // Half the shell's 1.4 height, so its underside rests at the car's own y.
  shell->transform().setLocalPosition(Vec3(0, 0.7f, 0));
  shell->AddComponent<BoxCollider>()->size = Vec3(2, 1.4f, 4);
  auto* rb = o->AddComponent<Rigidbody>();
  rb->mass = 1200;
  GameObject* fire = world.Spawn("Fire", o);
  auto* car = o->AddComponent<VehicleHealthManager>();
  car->maxHealth = health;
  car->fireEffect.reset(fire);
  return car;
}

HitRecorder* CombatFixture::SpawnProbe(const std::string& name, Vec3 at, Vec3 size) {
  GameObject* o = world.Spawn(name);
  o->transform().setPosition(at);
  o->AddComponent<BoxCollider>()->size = size;
  return o->AddComponent<HitRecorder>();
}

TemplateRef CombatFixture::WriteTemplate(const std::string& name, const std::string& json) {
  const std::string file = "templates/" + name + ".json";
  assets.Write(file, json);
  ReadContext ctx;
  ctx.file = file;
  return AssetDatabase::Current().LoadTemplate(file, ctx);
}

int CombatFixture::CountNamed(const std::string& name) const {
  int n = 0;
  // The parent test leaves out children: a car's "Body" shell adds 0, while a root object of that
  // name adds 1.
  world.engine.ForEachLiveObject([&](GameObject& g) { n += !g.parent() && g.name == name; });
  return n;
}

}  // namespace cape::test
