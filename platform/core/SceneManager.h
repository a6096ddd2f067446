#pragma once
// The build list of scenes and the loading of them: immediate loads (complete at the start of
// the next frame) and asynchronous loads (read a step per frame, then activated).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace cape {

struct BuildScene {
  int index = 0;
  std::string name;
  std::string file;  // path of the scene data file
};

// One scene being read: the data layer implements it. Step() does a bounded amount of the work
// and returns true when everything is read and resolved; it throws on bad data, and destroying
// a build that is not finished leaves nothing behind.
class SceneBuild {
public:
  virtual ~SceneBuild() = default;
  virtual bool Step() = 0;
  virtual float progress() const = 0;  // 0..1 of the reading
  // The finished roots, detached, in order.
  virtual std::vector<std::unique_ptr<GameObject>> TakeRoots() = 0;
};

class SceneReader {
public:
  virtual ~SceneReader() = default;
  virtual std::unique_ptr<SceneBuild> Begin(const BuildScene& scene) = 0;
};

// The handle of an asynchronous load. progress runs from 0 to 0.9 while the scene is read and
// becomes 1 when the scene is activated, at which point isDone is true.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  // While false, a fully read scene waits at 0.9 instead of being activated.
  bool allowSceneActivation = true;
};

class SceneManager {
public:
  SceneManager();
  ~SceneManager();

  void SetBuildList(std::vector<BuildScene> scenes) { build_ = std::move(scenes); }
  const std::vector<BuildScene>& buildList() const { return build_; }
  void SetReader(SceneReader* reader) { reader_ = reader; }
  // Build entry by index or name; nullptr when there is none.
  const BuildScene* FindBuildScene(int index) const;
  const BuildScene* FindBuildScene(const std::string& name) const;

  // Loads at the start of the next frame, replacing the loaded scenes (objects kept across
  // scene changes stay). An unknown index or name is logged and ignored.
  void LoadScene(int buildIndex);
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads and activates at once (start-up, tests). Throws what the reader throws.
  Scene* LoadSceneNow(const BuildScene& scene);

  Scene* activeScene() const { return active_; }
  // Loaded scenes in load order (the scene of objects kept across changes is not among them).
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Holds the objects kept across scene changes.
  Scene& persistentScene() { return *persistent_; }
  // Makes an empty scene the active one (tests and code-built worlds).
  Scene* CreateScene(const std::string& name, int buildIndex = -1);

  // Called by the frame loop at the start of a frame: advances the pending loads.
  void AdvanceLoads();
  bool loading() const { return !queue_.empty(); }
  // How many times loaded scenes replaced the ones before (counts every activation).
  int sceneChanges() const { return sceneChanges_; }
  // Unloads everything, the kept objects included (engine shutdown).
  void ShutDown();

private:
  struct Pending {
    BuildScene scene;
    std::shared_ptr<AsyncOperation> op;  // null for an immediate load
    std::unique_ptr<SceneBuild> build;
    bool read = false;
  };
  void Enqueue(const BuildScene* scene, std::shared_ptr<AsyncOperation> op, const std::string& what);
  Scene* Activate(const BuildScene& scene, std::vector<std::unique_ptr<GameObject>> roots);
  void UnloadAll();

  std::vector<BuildScene> build_;
  SceneReader* reader_ = nullptr;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::deque<Pending> queue_;
  int sceneChanges_ = 0;
};

}  // namespace cape
