// The ragdoll on the animated walker: built kinematic with its colliders off and following the
// animation; handed to physics, its bodies fall, fold within their joint limits, stay joined
// and come to rest on the ground; a running body keeps its speed into the fall.
#include "platform/kit/ragdoll/Ragdoll.h"

#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "tests/kit/CharacterFixture.h"
#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

class RagdollTest : public CharacterFixture {
protected:
  Ragdoll* SpawnPerson(Vec3 feet = Vec3(0.0f)) {
    SpawnCharacter(feet, true);
    ragdoll = character->gameObject().AddComponent<Ragdoll>();
    return ragdoll;
  }
  // What a death does to the walker before the ragdoll takes over.
  void HandOver() {
    body->isKinematic = true;
    capsule->isTrigger = true;
    character->gameObject().GetComponent<Animator>()->set_enabled(false);
    character->set_enabled(false);
    driver->set_enabled(false);
    ragdoll->SetSimulated(true);
  }
  // The lowest point of a collider's shape (a capsule's bounding box reaches lower when tilted).
  static float LowestPoint(const Collider& c) {
    if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
      Vec3 half(0.0f);
      half[cap->direction] = std::max(0.0f, cap->height * 0.5f - cap->radius);
      const float a = c.transform().TransformPoint(cap->center + half).y;
      const float b = c.transform().TransformPoint(cap->center - half).y;
      return std::min(a, b) - cap->radius;
    }
    return c.bounds().min().y;
  }
  Ragdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, IsBuiltKinematicWithCollidersOffAndFollowsTheAnimatedBones) {
  SpawnPerson();
  ASSERT_TRUE(ragdoll->built());
  const std::vector<Rigidbody*> bodies = ragdoll->bodies();
  ASSERT_EQ(bodies.size(), static_cast<std::size_t>(Ragdoll::kBodyCount));
  EXPECT_EQ(ragdoll->root()->gameObject().name, "Hips");
  std::vector<Collider*> colliders;
  ragdoll->root()->gameObject().GetComponentsInChildren<Collider>(colliders, true);
  EXPECT_EQ(colliders.size(), 13u);  // eleven bodies and two feet
  for (Collider* c : colliders) EXPECT_FALSE(c->enabled()) << c->gameObject().name;
  for (Rigidbody* rb : bodies) EXPECT_TRUE(rb->isKinematic) << rb->gameObject().name;
  std::vector<Joint*> joints;
  ragdoll->root()->gameObject().GetComponentsInChildren<Joint>(joints, true);
  EXPECT_EQ(joints.size(), 10u);

  // Walking forwards for a second: the bodies are where the animation puts the bones, and the
  // walker's capsule meets nothing of the ragdoll.
  driver->move = Vec3(0, 0, 1);
  world.RunSeconds(1);
  EXPECT_GT(Feet().z, 2.0f);
  EXPECT_FALSE(ragdoll->simulated());
  Transform* hand = character->gameObject().GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftLowerArm);
  EXPECT_EQ(hand->gameObject().GetComponent<Rigidbody>()->position(), hand->position());
  EXPECT_NEAR(ragdoll->root()->position().y, 1.0f, 0.1f);
  for (Joint* j : joints) EXPECT_FALSE(j->active()) << j->gameObject().name;
}

TEST_F(RagdollTest, HandedToPhysicsItFallsFoldsAndComesToRestOnTheGround) {
  SpawnPerson();
  world.RunSeconds(0.5f);  // idling
  HandOver();
  world.Step();
  const std::vector<Rigidbody*> bodies = ragdoll->bodies();
  for (Rigidbody* rb : bodies) EXPECT_FALSE(rb->isKinematic) << rb->gameObject().name;
  EXPECT_TRUE(ragdoll->simulated());

  world.RunSeconds(5);
  std::vector<Collider*> colliders;
  ragdoll->root()->gameObject().GetComponentsInChildren<Collider>(colliders, true);
  for (Collider* c : colliders) {
    ASSERT_TRUE(c->enabled());
    EXPECT_GT(LowestPoint(*c), -0.02f) << c->gameObject().name << " sank into the ground";
  }
  for (Rigidbody* rb : bodies) {
    EXPECT_LT(Magnitude(rb->velocity()), 0.1f) << rb->gameObject().name << " still moving";
    EXPECT_LT(rb->position().y, 0.6f) << rb->gameObject().name << " did not fall";
  }
  // Still one body: every joint's two anchor points together, every hinge within its limits.
  std::vector<Joint*> joints;
  ragdoll->root()->gameObject().GetComponentsInChildren<Joint>(joints, true);
  for (Joint* j : joints) {
    EXPECT_TRUE(j->active()) << j->gameObject().name;
    const Vec3 own = j->transform().TransformPoint(j->anchor);
    const Vec3 other = j->connectedBody->transform().TransformPoint(j->connectedAnchor);
    EXPECT_LT(Distance(own, other), 0.05f) << j->gameObject().name;
    if (auto* h = dynamic_cast<HingeJoint*>(j)) {
      EXPECT_GE(h->angle(), h->minAngle - 10) << h->gameObject().name;
      EXPECT_LE(h->angle(), h->maxAngle + 10) << h->gameObject().name;
    }
    if (auto* c = dynamic_cast<ConeTwistJoint*>(j))
      EXPECT_LE(c->CurrentSwing(), std::max<float>(c->swing1Limit, c->swing2Limit) + 15) << c->gameObject().name;
  }
}

TEST_F(RagdollTest, ARunningBodyFallsOnForwards) {
  SpawnPerson();
  driver->move = Vec3(0, 0, 1);
  world.RunSeconds(1);  // running at 5 m/s along +Z
  const float z = ragdoll->root()->position().z;
  HandOver();
  world.RunSeconds(0.2f);
  // Without the carried speed the hips would drop straight down.
  EXPECT_GT(ragdoll->root()->position().z - z, 0.5f);
  EXPECT_GT(ragdoll->root()->gameObject().GetComponent<Rigidbody>()->velocity().z, 2.0f);
}

TEST_F(RagdollTest, BackToTheAnimationTheBodiesTurnKinematicAndTheCollidersOff) {
  SpawnPerson();
  HandOver();
  world.RunSeconds(0.5f);
  ragdoll->SetSimulated(false);
  world.Step();
  EXPECT_FALSE(ragdoll->simulated());
  for (Rigidbody* rb : ragdoll->bodies()) EXPECT_TRUE(rb->isKinematic);
  std::vector<Joint*> joints;
  ragdoll->root()->gameObject().GetComponentsInChildren<Joint>(joints, true);
  for (Joint* j : joints) EXPECT_FALSE(j->active());
}

TEST_F(RagdollTest, BadSettingsFailTheLoadNamingTheField) {
  TempAssets assets;
  assets.WriteProject({"Scene"});
  world.UseAssets(assets.dir);
  std::string file;
  const std::string error = LoadErrorOfComponents(assets, world, R"({"type": "Ragdoll", "fields": {"totalMass": -70}})", &file);
  EXPECT_EQ(error, file + ": /objects/0/components/0/fields/totalMass: must not be negative, found -70");
}

}  // namespace
}  // namespace cape::test
