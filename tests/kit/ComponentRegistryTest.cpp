// The registries the traffic manager reads instead of walking the scene: members join when
// enabled on an active object and leave when disabled, deactivated or destroyed; the scene-order
// view lists them as a scene walk does, whatever order they were enabled in; each engine sees
// its own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/kit/vehicle/SidewalkPoint.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

std::vector<SidewalkPoint*> Joined() {
  std::vector<SidewalkPoint*> out;
  ComponentRegistry<SidewalkPoint>::ForEach([&](SidewalkPoint& p) { out.push_back(&p); });
  return out;
}

TEST(ComponentRegistryTest, MembersFollowEnablingAndTheSceneOrderViewFollowsTheScene) {
  test::SceneTestContext world;
  GameObject* block = world.Spawn("Block");
  GameObject* a = world.Spawn("A", block);
  GameObject* b = world.Spawn("B", block);
  GameObject* c = world.Spawn("C");
  // Enabled in the order C, B, A; the scene lists A, B (under Block), then C.
  SidewalkPoint* pc = c->AddComponent<SidewalkPoint>();
  SidewalkPoint* pb = b->AddComponent<SidewalkPoint>();
  SidewalkPoint* pa = a->AddComponent<SidewalkPoint>();
  EXPECT_EQ(Joined(), (std::vector<SidewalkPoint*>{pc, pb, pa}));
  EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), world.engine.FindObjectsOfType<SidewalkPoint>());
  EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), (std::vector<SidewalkPoint*>{pa, pb, pc}));

  pb->set_enabled(false);
  block->SetActive(false);
  EXPECT_EQ(Joined(), (std::vector<SidewalkPoint*>{pc}));
  EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), (std::vector<SidewalkPoint*>{pc}));
  block->SetActive(true);
  pb->set_enabled(true);
  EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), (std::vector<SidewalkPoint*>{pa, pb, pc}));
  world.engine.DestroyImmediate(a);
  EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), (std::vector<SidewalkPoint*>{pb, pc}));

  {
    // Another engine's members are its own.
    test::SceneTestContext other;
    SidewalkPoint* po = other.Spawn("Other")->AddComponent<SidewalkPoint>();
    EXPECT_EQ(Joined(), (std::vector<SidewalkPoint*>{po}));
    EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), (std::vector<SidewalkPoint*>{po}));
  }
  world.engine.MakeCurrent();
  EXPECT_EQ(Joined().size(), 2u);
  EXPECT_EQ(ComponentRegistry<SidewalkPoint>::InSceneOrder(), (std::vector<SidewalkPoint*>{pb, pc}));
}

}  // namespace
}  // namespace cape
