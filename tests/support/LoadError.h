#pragma once
// Loads build scene 0 of the world's assets and returns the load's error message, or "" when
// it loaded: for the tables of bad scene data.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/DataError.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape::test {

// Writes scenes/Scene.json with one object "X" holding the given component entries (JSON text,
// comma-separated), then loads it. `file` receives the scene file's path.
inline std::string LoadErrorOfComponents(const TempAssets& assets, SceneTestContext& world,
                                         const std::string& components, std::string* file = nullptr) {
  const std::string path =
      assets.Write("scenes/Scene.json", R"({"objects": [{"name": "X", "components": [)" + components + "]}]}");
  if (file) *file = path;
  try {
    world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

// One entry of a table of bad component data: the case's name, the component entry (JSON text)
// and what the load must report after the scene file's path (place and message).
struct BadComponentCase {
  const char* name;
  const char* component;
  const char* expected;
};

// A table of bad component entries, each loaded alone into a project of one scene.
class BadComponentDataTest : public ::testing::TestWithParam<BadComponentCase> {
protected:
  void SetUp() override {
    assets.WriteProject({"Scene"});
    world.UseAssets(assets.dir);
  }
  // The load of the case's entry fails with the file and the expected place and message.
  void ExpectTheCaseError() {
    std::string file;
    const std::string error = LoadErrorOfComponents(assets, world, GetParam().component, &file);
    EXPECT_EQ(error, file + ": " + GetParam().expected);
  }
  TempAssets assets;
  SceneTestContext world{0.02f};
};

}  // namespace cape::test
