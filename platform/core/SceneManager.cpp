/*
 * Queues scene loads and carries them out one at a time, front first, as AdvanceLoads is called.
 * The reader builds the objects in steps while the old scenes stay loaded; Activate then unloads
 * those and makes the new roots live. The persistent scene is held apart from scenes_, so it
 * outlasts scene changes until ShutDown.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"

namespace cape {

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>(-1, "DontDestroyOnLoad")) {}

SceneManager::~SceneManager() = default;

const BuildScene* SceneManager::FindBuildScene(int index) const {
  for (auto& b : build_)
    if (b.index == index) return &b;
  return nullptr;
}

const BuildScene* SceneManager::FindBuildScene(const std::string& name) const {
  for (auto& b : build_)
    if (b.name == name) return &b;
  return nullptr;
}

void SceneManager::Enqueue(const BuildScene* scene, std::shared_ptr<AsyncOperation> op, const std::string& what) {
  if (!scene) {
    // The operation never completes: a loading screen waiting on it stays, with the error logged.
    Log::Error("cannot load scene " + what + ": it is not in the build list");
    return;
  }
  // The build entry is copied, and a null op marks an immediate load. Reading starts when
  // AdvanceLoads reaches the entry.
  queue_.push_back(Pending{*scene, std::move(op), nullptr, false});
}

void SceneManager::LoadScene(int buildIndex) {
  Enqueue(FindBuildScene(buildIndex), nullptr, "with build index " + std::to_string(buildIndex));
}

void SceneManager::LoadScene(const std::string& name) { Enqueue(FindBuildScene(name), nullptr, "\"" + name + "\""); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  Enqueue(FindBuildScene(buildIndex), op, "with build index " + std::to_string(buildIndex));
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  Enqueue(FindBuildScene(name), op, "\"" + name + "\"");
  return op;
}

void SceneManager::AdvanceLoads() {
  if (queue_.empty() || !reader_) return;
  Pending& p = queue_.front();
  try {
    if (!p.build) p.build = reader_->Begin(p.scene);
    if (!p.op) {
      // An immediate load reads everything now.
      while (!p.build->Step()) {
      }
      // Scene and roots are taken out first, since pop_front destroys the entry that p refers to.
      BuildScene scene = p.scene;
      auto roots = p.build->TakeRoots();
      queue_.pop_front();
      Activate(scene, std::move(roots));
      return;
    }
    if (!p.read) {
      // One bounded step of reading per frame.
      p.read = p.build->Step();
      // Reading fills the first 0.9: a build at 0.5 shows 0.45. The rest comes with activation, in
      // a later call at the earliest.
      p.op->progress = 0.9f * (p.read ? 1.0f : p.build->progress());
      return;
    }
    // A load held back here stays at the front, so the ones queued behind it wait too.
    if (!p.op->allowSceneActivation) return;
    BuildScene scene = p.scene;
    auto op = p.op;
    auto roots = p.build->TakeRoots();
    queue_.pop_front();
    Activate(scene, std::move(roots));
    // Set after Activate, so whoever sees isDone finds the new roots already live.
    op->progress = 1;
    op->isDone = true;
  } catch (...) {
    // The failed build goes with its pending entry; nothing of it stays.
    queue_.pop_front();
    throw;
  }
}

// Goes past the queue: reads and activates within the call, leaving pending loads queued.
Scene* SceneManager::LoadSceneNow(const BuildScene& scene) {
  if (!reader_) return nullptr;
  auto build = reader_->Begin(scene);
  while (!build->Step()) {
  }
  return Activate(scene, build->TakeRoots());
}

Scene* SceneManager::Activate(const BuildScene& scene, std::vector<std::unique_ptr<GameObject>> roots) {
  UnloadAll();
  ++sceneChanges_;
  scenes_.push_back(std::make_unique<Scene>(scene.index, scene.name));
  Scene* s = scenes_.back().get();
  // Set before the roots go live, so an Awake that calls GameObject::Create adds to the new scene.
  active_ = s;
  // Each root goes live before the next is added, so callbacks of the first cannot find later
  // roots in the scene yet.
  for (auto& r : roots) s->AddRoot(std::move(r));
  return s;
}

Scene* SceneManager::CreateScene(const std::string& name, int buildIndex) {
  // Scenes already loaded stay; the new one is added beside them and becomes the active one.
  scenes_.push_back(std::make_unique<Scene>(buildIndex, name));
  active_ = scenes_.back().get();
  return active_;
}

void SceneManager::UnloadAll() {
  Engine& engine = Engine::Current();
  for (auto& s : scenes_) {
    // Roots in reverse so each removal leaves the earlier ones in place.
    while (!s->roots_.empty()) engine.DestroyImmediate(s->roots_.back().get());
  }
  scenes_.clear();
  active_ = nullptr;
}

void SceneManager::ShutDown() {
  // Operations dropped with the queue are never marked done.
  queue_.clear();
  UnloadAll();
  Engine& engine = Engine::Current();
  while (!persistent_->roots_.empty()) engine.DestroyImmediate(persistent_->roots_.back().get());
}

}  // namespace cape
