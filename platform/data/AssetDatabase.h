#pragma once
// The assets folder of the running game: its project, the scene reader behind the scene
// manager, and the cache of templates (other layers add their asset kinds beside it).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Template.h"

namespace cape {

class AssetDatabase : public EngineSystem {
public:
  AssetDatabase();
  ~AssetDatabase() override;
  static AssetDatabase& Current();

  // Points at an assets folder: reads its project.json and hands the build list to the scene
  // manager. Throws DataError.
  void SetRoot(const std::string& dir);
  const std::string& root() const { return root_; }
  const ProjectSettings& project() const { return project_; }
  void SetProject(ProjectSettings p);

  // A path inside the assets folder for a relative name from data; refuses absolute names and
  // names that climb out of the folder.
  std::string PathOf(const std::string& relative, ReadContext* errorsAt = nullptr) const;

  // Loads (once) and checks a template; errors are reported at `ctx`'s place.
  TemplateRef LoadTemplate(const std::string& relative, ReadContext& ctx);

  // Templates whose copies are being built, outermost first (see BuildTemplateTree).
  static constexpr std::size_t kMaxTemplateNesting = 16;
  const std::vector<std::string>& templatesBeingCopied() const { return copying_; }
  class CopyScope {
  public:
    CopyScope(AssetDatabase& db, const std::string& file) : db_(db) { db.copying_.push_back(file); }
    ~CopyScope() { db_.copying_.pop_back(); }
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;

  private:
    AssetDatabase& db_;
  };

private:
  class Reader;
  std::vector<std::string> copying_;
  std::string root_;
  ProjectSettings project_;
  std::map<std::string, std::shared_ptr<Template>> templates_;
  std::unique_ptr<Reader> reader_;
};

// Builds detached object trees from object entries of a data file (the scene reader and the
// template copies share it).
//
//   {"name": "Lamp", "tag": "Untagged", "layer": "Default", "active": true,
//    "position": [0, 3, 0], "euler": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Light", "enabled": true, "fields": {"range": 12}}],
//    "children": [...]}
//
// An entry may instead copy a template: {"template": "templates/Car.json", "name": ...,
// "active": ..., "position": ..., "euler": ..., "scale": ...}.
class TreeBuilder {
public:
  explicit TreeBuilder(ReadContext& ctx) : ctx_(ctx) {}
  // One object with its components (fields set, references deferred), no children.
  std::unique_ptr<GameObject> BuildNode(const Json& entry);
  // One object with its whole subtree; `depth` is the entry's own level of children.
  std::unique_ptr<GameObject> BuildTree(const Json& entry, std::size_t depth = 0);
  // Objects an entry stands for (1, plus the children for a full tree count).
  static std::size_t CountTree(const Json& entry);
  // Levels of children one file may nest: deeper trees are refused at the entry's place.
  static constexpr std::size_t kMaxDepth = 256;
  // Bounds on what one entry may repeat, since every copy of it costs memory and work each
  // frame: components on one object, components of one type on one object, children of one
  // object, and objects in one template (copied whole with every instance).
  static constexpr std::size_t kMaxComponents = 256, kMaxSameComponents = 16, kMaxChildren = 10000,
                               kMaxTemplateObjects = 20000;
  void CheckDepth(std::size_t depth) const;

private:
  void ReadComponent(GameObject& o, const Json& entry);
  ReadContext& ctx_;
};

}  // namespace cape
