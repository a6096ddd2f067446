// Raycasts, line casts, sphere casts and overlaps: layer masks, triggers, moved and disabled
// colliders, parts of bodies, shape changes at run time.
#include "tests/physics/PhysicsFixture.h"

namespace cape::test {
namespace {

class PhysicsQueryTest : public PhysicsFixture {};

// Three walls along +Z on layers 0 (Default), 2 (Ignore Raycast) and 8, nearest first; a trigger
// in front of all of them.
struct MaskCase {
  const char* name;
  LayerMask mask;
  bool triggers;
  const char* expected;  // first object hit, "" for none
};

class PhysicsMaskTest : public PhysicsFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(PhysicsMaskTest, RaycastHitsTheFirstColliderTheMaskAndTriggerRuleAdmit) {
  StaticBox("Trigger", {0, 0, 2}, {4, 4, 0.2f})->isTrigger = true;
  StaticBox("IgnoreRaycast", {0, 0, 4}, {4, 4, 0.2f}, 2);
  StaticBox("Default", {0, 0, 6}, {4, 4, 0.2f}, 0);
  StaticBox("Impact", {0, 0, 8}, {4, 4, 0.2f}, 8);
  const MaskCase& c = GetParam();
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, c.mask, c.triggers), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsMaskTest,
    ::testing::Values(MaskCase{"DefaultMaskSkipsIgnoreRaycastAndTriggers", Physics::DefaultRaycastLayers, false, "Default"},
                      MaskCase{"AllLayers", Physics::AllLayers, false, "IgnoreRaycast"},
                      MaskCase{"TriggersWhenAsked", Physics::AllLayers, true, "Trigger"},
                      MaskCase{"OnlyLayer8", LayerMask{1 << 8}, false, "Impact"},
                      MaskCase{"Nothing", LayerMask{0}, true, ""},
                      MaskCase{"OnlyAnEmptyLayer", LayerMask{1 << 9}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueryTest, RaycastReportsPointNormalDistanceAndTheBody) {
  // A body whose collider sits on a child: the hit names the child's collider, the body and the
  // body's transform.
  GameObject* car = world.Spawn("Car");
  car->transform().setPosition({0, 0, 10});
  auto* rb = car->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  GameObject* door = world.Spawn("Door", car);
  door->transform().setLocalPosition({0, 0, -1});
  door->AddComponent<BoxCollider>()->size = {2, 2, 0.5f};
  StaticBox("Wall", {0, 0, 20}, {2, 2, 2});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 5}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Door");
  EXPECT_EQ(hit.rigidbody.get(), rb);
  EXPECT_EQ(hit.transform.get(), &car->transform());
  EXPECT_NEAR(hit.distance, 8.75f, 1e-3);
  EXPECT_NEAR(hit.point.z, 8.75f, 1e-3);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4);

  // RaycastAll: one hit per collider, nearest first; a static hit has no body and its own transform.
  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider->gameObject().name, "Door");
  EXPECT_EQ(all[1].collider->gameObject().name, "Wall");
  EXPECT_FALSE(all[1].rigidbody);
  EXPECT_EQ(all[1].transform.get(), &all[1].collider->transform());

  // maxDistance and Linecast stop short of the wall.
  EXPECT_FALSE(Physics::Raycast({0, 0, 12}, {0, 0, 1}, 5.0f));
  EXPECT_TRUE(Physics::Linecast({0, 0, 12}, {0, 0, 19.5f}, hit));
  EXPECT_NEAR(hit.distance, 7, 1e-3);
}

TEST_F(PhysicsQueryTest, ARayStartingInsideAColliderDoesNotHitIt) {
  GameObject* npc = world.Spawn("Npc");
  auto* capsule = npc->AddComponent<CapsuleCollider>();
  capsule->height = 2;
  capsule->radius = 0.4f;
  capsule->center = {0, 1, 0};
  StaticBox("Wall", {0, 0.5f, 3}, {2, 2, 0.2f});
  EXPECT_EQ(HitName({0, 0.5f, 0}, {0, 0, 1}), "Wall");
  EXPECT_EQ(HitName({0, 0.5f, -2}, {0, 0, 1}), "Npc");
}

TEST_F(PhysicsQueryTest, MeshesAreHitFromTheirFrontSide) {
  GameObject* floor = world.Spawn("Floor");
  auto* mesh = floor->AddComponent<MeshCollider>();
  mesh->primitive = MeshPrimitive::Plane;
  mesh->size = {10, 0, 10};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-4);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4);
  EXPECT_FALSE(Physics::Raycast({1, -5, 1}, {0, 1, 0}));

  // A custom mesh: one triangle wound clockwise as seen from -Z faces -Z.
  GameObject* panel = world.Spawn("Panel");
  panel->transform().setPosition({0, 0, 20});
  auto* tri = panel->AddComponent<MeshCollider>();
  tri->vertices = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
  tri->triangles = {0, 1, 2};
  EXPECT_TRUE(Physics::Raycast({0, 0, 15}, {0, 0, 1}));
  EXPECT_FALSE(Physics::Raycast({0, 0, 25}, {0, 0, -1}));
}

// A collider moved by code is seen by the next query, before any physics step.
struct MovedCase {
  const char* name;
  bool body;       // on a Rigidbody
  bool kinematic;  // that body's setting
};

class PhysicsMovedTest : public PhysicsFixture, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(PhysicsMovedTest, IsSeenWhereTheCodePutItWithoutAStep) {
  BoxCollider* box = StaticBox("Mover", {0, 0, 5}, {1, 1, 1});
  if (GetParam().body) {
    auto* rb = box->gameObject().AddComponent<Rigidbody>();
    rb->isKinematic = GetParam().kinematic;
    rb->useGravity = false;
  }
  world.Step();
  ASSERT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Mover");
  const std::uint64_t steps = physics().stepCount();
  box->transform().setPosition({10, 0, 5});
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "");
  EXPECT_EQ(HitName({10, 0, 0}, {0, 0, 1}), "Mover");
  box->transform().setRotation(Euler(0, 45, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(0.5f), 1e-3);  // the box's corner now faces the ray
  EXPECT_EQ(physics().stepCount(), steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsMovedTest,
                         ::testing::Values(MovedCase{"Static", false, false}, MovedCase{"Kinematic", true, true},
                                           MovedCase{"Dynamic", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueryTest, DisabledOrDeactivatedCollidersAreNotHitUntilBack) {
  BoxCollider* box = StaticBox("Box", {0, 0, 5}, {1, 1, 1});
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Box");
  box->set_enabled(false);
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "");
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 1).empty());
  box->set_enabled(true);
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Box");
  box->gameObject().SetActive(false);
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "");
  box->gameObject().SetActive(true);
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Box");
  world.engine.Destroy(&box->gameObject());
  world.Step();
  EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "");
  EXPECT_EQ(physics().colliderCount(), 0u);
}

TEST_F(PhysicsQueryTest, OverlapSphereOrdersByDistanceAndFiltersLikeRays) {
  StaticBox("Far", {3, 0, 0}, {1, 1, 1});
  StaticBox("Near", {1.5f, 0, 0}, {1, 1, 1});
  StaticBox("Pickup", {0, 2, 0}, {1, 1, 1})->isTrigger = true;
  StaticBox("Hidden", {-2, 0, 0}, {1, 1, 1}, 2);
  StaticBox("Outside", {10, 0, 0}, {1, 1, 1});
  std::vector<std::string> names;
  for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 3)) names.push_back(c->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Pickup", "Far"}));
  names.clear();
  for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 3, Physics::AllLayers, false)) names.push_back(c->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Hidden", "Far"}));

  // A sphere that only grazes past a box's corner does not overlap it.
  EXPECT_FALSE(Physics::CheckSphere({4.2f, 0.8f, 0.8f}, 0.5f));
  EXPECT_TRUE(Physics::CheckSphere({3.8f, 0, 0}, 0.5f));
  // Triggers do not count for CheckSphere unless asked.
  EXPECT_FALSE(Physics::CheckSphere({0, 2, 0}, 0.2f));
  EXPECT_TRUE(Physics::CheckSphere({0, 2, 0}, 0.2f, Physics::DefaultRaycastLayers, true));
}

// One body, two colliders on two layers: each query admits the collider of the asked layer only,
// not every collider of a body that has some collider on that layer.
TEST_F(PhysicsQueryTest, TheMaskPicksCollidersOfABodyOneByOne) {
  Rigidbody* body = BoxBody("Hull", {0, 0, 10}, {1, 1, 1}, false);
  GameObject* part = world.Spawn("Fin", &body->gameObject());
  part->layer = 8;
  part->transform().setLocalPosition({0, 0, 3});
  part->AddComponent<BoxCollider>()->size = {1, 1, 1};
  world.Step();
  struct Row {
    const char* name;
    LayerMask mask;
    const char* rayHit;  // the collider a ray along +z from the origin strikes first
    float rayDistance;
    std::vector<std::string> aroundHull, aroundFin;  // what a small sphere at each overlaps
  };
  const Row rows[] = {{"only the fin's layer", LayerMask{1 << 8}, "Fin", 12.5f, {}, {"Fin"}},
                      {"only the hull's layer", LayerMask{1 << 0}, "Hull", 9.5f, {"Hull"}, {}},
                      {"both", LayerMask{(1 << 0) | (1 << 8)}, "Hull", 9.5f, {"Hull"}, {"Fin"}}};
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name);
    return out;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, r.mask));
    EXPECT_EQ(hit.collider->gameObject().name, r.rayHit);
    EXPECT_NEAR(hit.distance, r.rayDistance, 1e-3);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 100, r.mask));
    EXPECT_EQ(hit.collider->gameObject().name, r.rayHit);
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 0.2f, r.mask)), r.aroundHull);
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 13}, 0.2f, r.mask)), r.aroundFin);
  }
}

TEST_F(PhysicsQueryTest, CheckCapsuleFindsAnOverheadObstacle) {
  // A low ceiling whose underside is at 1.5 m: a crouched capsule (top at 1.2 m) fits, a standing
  // one (top at 1.8 m) does not.
  StaticBox("Ceiling", {0, 2, 0}, {4, 1, 4});
  const float r = 0.3f;
  EXPECT_FALSE(Physics::CheckCapsule({0, r, 0}, {0, 1.2f - r, 0}, r));
  EXPECT_TRUE(Physics::CheckCapsule({0, r, 0}, {0, 1.8f - r, 0}, r));
  // Lying along X under the ceiling, far enough to the side: clear.
  EXPECT_FALSE(Physics::CheckCapsule({2.5f, 1.6f, 0}, {4, 1.6f, 0}, 0.1f));
  EXPECT_TRUE(Physics::CheckCapsule({1.5f, 1.6f, 0}, {4, 1.6f, 0}, 0.1f));
}

TEST_F(PhysicsQueryTest, SphereCastSkipsWhatItStartsIn) {
  StaticBox("Start", {0, 0, 0}, {1, 1, 1});
  StaticBox("Wall", {0, 0, 6}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Wall");
  EXPECT_NEAR(hit.distance, 5, 0.05);  // the sphere's front touches the wall at z = 5.5
  EXPECT_NEAR(hit.point.z, 5.5f, 0.05);
}

TEST_F(PhysicsQueryTest, CapsuleShapeChangesAreSeen) {
  GameObject* hero = world.Spawn("Hero");
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 4;
  auto* rb = hero->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  world.Step();
  // Upright (Y): a ray along X at y = 1.5 meets the side of the upper half.
  EXPECT_TRUE(Physics::Raycast({-5, 1.5f, 0}, {1, 0, 0}, 10.0f));
  capsule->direction = 2;  // lying along Z: nothing at y = 1.5 any more
  world.Step();
  EXPECT_FALSE(Physics::Raycast({-5, 1.5f, 0}, {1, 0, 0}, 10.0f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-3);
  capsule->center = {0, 0, 1};
  world.Step();
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3);
}

// Long thin boxes (the city's boundary walls) must be hit by every ray that crosses them: the
// convex cast Bullet uses for rays can miss such a box for some exact start points.
TEST_F(PhysicsQueryTest, RaysAcrossALongThinWallAlwaysHitIt) {
  StaticBox("EastWall", {107.5f, 2, 0}, {1, 4, 216});
  int misses = 0;
  for (float z : {65.1f, 65.108246f, -40.25f, 0.0f, 107.9f}) {
    RaycastHit hit;
    const Vec3 origin{106.65f, 0.7f, z};
    if (!Physics::Raycast(origin, {1, 0, 0}, hit, 0.5f)) {
      ++misses;
      continue;
    }
    EXPECT_NEAR(hit.distance, 0.35f, 1e-3) << "z " << z;
    EXPECT_NEAR(hit.normal.x, -1, 1e-4) << "z " << z;
  }
  EXPECT_EQ(misses, 0);
  // Rays that pass beside or stop short still miss.
  EXPECT_FALSE(Physics::Raycast({106.65f, 0.7f, 108.2f}, {1, 0, 0}, 0.5f));
  EXPECT_FALSE(Physics::Raycast({106.65f, 0.7f, 10}, {1, 0, 0}, 0.3f));
}

}  // namespace
}  // namespace cape::test
