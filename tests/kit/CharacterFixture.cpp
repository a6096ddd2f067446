/*
 * Builds the flat world and the walker, and feeds the walker its input. SpawnCharacter lays the
 * ground, assembles the character with its capsule and body, and adds the driver last; the
 * pointers it stores are what the other helpers read, so it has to run before Yaw or
 * HorizontalVelocity. From then on the driver passes its public fields to Move at every physics
 * step, and a test steers by changing those fields between steps.
 */
#include "tests/kit/CharacterFixture.h"

#include <cmath>

namespace cape::test {

CAPE_REGISTER(KitMoveDriver) {}

void KitMoveDriver::FixedUpdate() {
  auto* c = GetComponent<ThirdPersonCharacter>();
  c->Move(move, crouch, jump || jumpOnce, sprint, updateRotation, walking);
  // Cleared after Move, so a single request reaches exactly one step; a held jump stays in its own
  // field.
  jumpOnce = false;
}

BoxCollider* CharacterFixture::StaticBox(const std::string& name, Vec3 centre, Vec3 size, int layer) {
  GameObject* o = world.Spawn(name);
  o->layer = layer;
  o->transform().setPosition(centre);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

ThirdPersonCharacter* CharacterFixture::SpawnCharacter(Vec3 feet, bool withAnimator, int groundLayer) {
  StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200), groundLayer);
  GameObject* o = world.Spawn("Walker");
  o->transform().setPosition(feet);
  capsule = o->AddComponent<CapsuleCollider>();
  // Half the height of 1.8 m, which puts the object's origin at the soles.
  capsule->center = Vec3(0, 0.9f, 0);
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  capsule->friction = 0;
  body = o->AddComponent<Rigidbody>();
  body->mass = 70;
  if (withAnimator) {
    auto* a = o->AddComponent<Animator>();
    a->controller = AnimatorControllerRef{AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json")};
  }
  character = o->AddComponent<ThirdPersonCharacter>();
  driver = o->AddComponent<KitMoveDriver>();
  return character;
}

float CharacterFixture::Yaw() const {
  const Vec3 f = character->transform().forward();
  // With x first, facing +Z gives 0 and facing +X gives 90 degrees.
  return std::atan2(f.x, f.z) * Rad2Deg;
}

Vec3 CharacterFixture::HorizontalVelocity() const {
  const Vec3 v = body->velocity();
  return Vec3(v.x, 0, v.z);
}

}  // namespace cape::test
