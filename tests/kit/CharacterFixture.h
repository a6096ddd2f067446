#pragma once
// A flat world for the walker: a static ground slab (top at y = 0), a character with the usual
// capsule (1.8 m tall, radius 0.3, frictionless) and a driver that sends one move request per
// physics step, as the player's input does. Frames are one fixed step (0.02 s) long.
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

// Calls Move with its fields every physics step.
class KitMoveDriver : public Component {
  CAPE_COMPONENT(KitMoveDriver)
public:
  Vec3 move{0.0f};
  bool crouch = false, jump = false, sprint = false, updateRotation = true, walking = false;
  bool jumpOnce = false;  // sends jump in the next step only
  void FixedUpdate() override;
};

class CharacterFixture : public ::testing::Test {
protected:
  static constexpr float kStep = 0.02f;

  BoxCollider* StaticBox(const std::string& name, Vec3 centre, Vec3 size, int layer = 0);
  // The walker standing at `feet` (its soles), facing +Z; with the humanoid animator on request.
  ThirdPersonCharacter* SpawnCharacter(Vec3 feet = Vec3(0.0f), bool withAnimator = false, int groundLayer = 0);
  Vec3 Feet() const { return character->transform().position(); }
  float Yaw() const;  // degrees, -180..180
  Vec3 HorizontalVelocity() const;

  SceneTestContext world{kStep};
  ThirdPersonCharacter* character = nullptr;
  KitMoveDriver* driver = nullptr;
  Rigidbody* body = nullptr;
  CapsuleCollider* capsule = nullptr;
};

}  // namespace cape::test
