// A projectile's first collision: damage through an IDamageable on the struck object or its
// parents, whose hit effect replaces the projectile's own, a push on the struck body, removal;
// and a wall that is only a wall.
#include "tests/combat/CombatRig.h"

namespace cape::test {
namespace {

// The pistol drawn, pushing with 10 x 100 N s; a shot is on its way after Shoot().
struct Range : CombatRig {
  Range() {
    weapons->startWeaponIndices = {1};
    weapons->index = 1;
    pistol->force = 100;
    Step(10);
  }
  // Fires once; the projectile gets its own impact effect "Spark" and flies for `frames`.
  void Shoot(int frames = 5) {
    buttons().SetButtonDown("Fire");
    Step();
    buttons().SetButtonUp("Fire");
    ASSERT_NE(Last("Bullet"), nullptr);
    Last("Bullet")->GetComponent<Bullet>()->hitImpact = Effect("Spark");
    Step(frames);
  }
  // A 100 kg body 5 m ahead of the muzzle with a 1 m box collider on a child object, so
  // the struck collider's object is not the one with the IDamageable.
  Rigidbody* Target(bool damageable) {
    GameObject* body = world.Spawn("Officer");
    body->transform().setPosition(Vec3(0, 1.4f, 6.5f));
    auto* rb = body->AddComponent<Rigidbody>();
    rb->mass = 100;
    rb->useGravity = false;
    if (damageable) {
      probe = body->AddComponent<DamageProbe>();
      probe->hitImpact = Effect("Blood");
    }
    world.Spawn("Torso", body)->AddComponent<BoxCollider>()->size = Vec3(1, 1, 1);
    return rb;
  }
  DamageProbe* probe = nullptr;
};

TEST(Bullet, HurtsThroughTheParentsShowsTheTargetsEffectAndPushes) {
  Range range;
  Rigidbody* body = range.Target(true);
  range.Shoot();
  EXPECT_EQ(range.probe->hits, 1);
  EXPECT_FLOAT_EQ(range.probe->health, 75);
  EXPECT_EQ(range.probe->lastAttacker.get(), nullptr) << "the projectile was the attacker and is gone";
  EXPECT_EQ(range.Count("Bullet"), 0);
  EXPECT_EQ(range.Count("Blood"), 1);
  EXPECT_EQ(range.Count("Spark"), 0) << "only the target's effect shows";
  // The effect sits on the near face (z = 6) looking back along the contact normal.
  GameObject* blood = range.Last("Blood");
  EXPECT_NEAR(blood->transform().position().z, 6.0f, 0.05f);
  EXPECT_LT(blood->transform().forward().z, -0.9f);
  // 1000 N s on 100 kg: about 10 m/s along the flight (the 10 g contact itself adds little).
  EXPECT_NEAR(body->velocity().z, 10.0f, 0.6f);
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.1f);
  range.Step(100);
  EXPECT_EQ(range.Count("Blood"), 0) << "removed after 2 s";
}

TEST(Bullet, AGlancingHitOnAMovingBodyStillCounts) {
  // A face turned 50 degrees from the flight: the contact solver alone would let the projectile
  // slide off the body without a collision; the projectile's own sweep sees the strike.
  Range range;
  Rigidbody* body = range.Target(true);
  body->transform().setEulerAngles(Vec3(0, 50, 0));
  range.Shoot();
  EXPECT_EQ(range.probe->hits, 1);
  EXPECT_EQ(range.Count("Bullet"), 0);
  EXPECT_EQ(range.Count("Blood"), 1);
}

TEST(Bullet, AThingWithoutDamageShowsTheOwnEffectAndIsNotPushed) {
  Range range;
  Rigidbody* body = range.Target(false);
  range.Shoot();
  EXPECT_EQ(range.Count("Bullet"), 0);
  EXPECT_EQ(range.Count("Spark"), 1);
  EXPECT_LT(body->velocity().z, 1.0f) << "only the 10 g contact, no push";
}

TEST(Bullet, StopsAtAThinWallFromTwoMetresAtFullSpeed) {
  Range range;
  GameObject* wall = range.world.Spawn("Wall");
  wall->transform().setPosition(Vec3(0, 1.4f, 3.025f));  // near face 2 m from the muzzle at z = 1
  wall->AddComponent<BoxCollider>()->size = Vec3(4, 4, 0.05f);
  range.Shoot(3);
  ASSERT_EQ(range.Count("Spark"), 1) << "the projectile struck the wall";
  EXPECT_NEAR(range.Last("Spark")->transform().position().z, 3.0f, 0.03f);
  EXPECT_EQ(range.Count("Bullet"), 0);
}

}  // namespace
}  // namespace cape::test
