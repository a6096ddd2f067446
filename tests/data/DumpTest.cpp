// The dump's view of an object: activity in the hierarchy and the object's own flag.
#include <gtest/gtest.h>

#include "platform/data/Dump.h"
#include "platform/data/ProjectSettings.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

TEST(DumpTest, ActiveIsTheHierarchysAndActiveSelfTheObjectsOwn) {
  test::SceneTestContext world;
  GameObject* parent = world.Spawn("Parent");
  GameObject* child = world.Spawn("Child", parent);
  parent->SetActive(false);
  const ProjectSettings project;
  const Json c = DumpObject(*child, project);
  EXPECT_EQ(c["path"], "/Parent/Child");
  EXPECT_EQ(c["active"], false);
  EXPECT_EQ(c["activeSelf"], true);
  const Json p = DumpObject(*parent, project);
  EXPECT_EQ(p["active"], false);
  EXPECT_EQ(p["activeSelf"], false);
}

}  // namespace
}  // namespace cape
