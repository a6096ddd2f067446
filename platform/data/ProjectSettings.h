#pragma once
// assets/project.json: the build list of scenes, the tags, the 32 layer names and the sections
// that other layers read (layer collisions, input axes).
//
//   {"scenes": [{"index": 0, "name": "Sample", "file": "scenes/Sample.json"}],
//    "tags": ["Vehicle"], "layers": {"8": "Impact"},
//    "layerCollisions": [...], "inputAxes": [...], "bindings": [...]}
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneManager.h"
#include "platform/data/Codecs.h"
#include "platform/data/JsonFile.h"

namespace cape {

class ProjectSettings {
public:
  // Reads and checks the file; throws DataError naming the file and the place in it.
  static ProjectSettings Load(const std::string& assetsDir);
  // A project with only the built-in tags and layers (tests and code-built worlds).
  ProjectSettings();

  std::string file;
  std::vector<BuildScene> scenes;  // files made absolute
  std::vector<std::string> tags;
  std::array<std::string, 32> layers;
  Json layerCollisions;  // read by the physics layer
  Json inputAxes;        // read by the input layer
  Json bindings;         // the player's key bindings, read by the input layer

  // -1 when no layer has that name.
  int NameToLayer(std::string_view name) const;
  std::string LayerToName(int layer) const;
  bool HasTag(std::string_view tag) const;
};

// The path of `relative` under the folder `dir` (as `dir` is written), when it names something
// inside that folder once symbolic links are followed; "" when it is empty, absolute or leads
// out of the folder.
std::string PathInsideFolder(const std::string& dir, const std::string& relative);

}  // namespace cape
