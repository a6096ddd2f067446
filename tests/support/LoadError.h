#pragma once
// Loads build scene 0 of the world's assets and returns the load's error message, or "" when
// it loaded: for the tables of bad scene data.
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

}  // namespace cape::test
