#pragma once
// A small world for tests: its own engine (made current), one empty scene, spawn helpers and a
// fixed frame time.
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"

namespace cape::test {

class SceneTestContext {
public:
  explicit SceneTestContext(float frameSeconds = 0.02f) : dt(frameSeconds) {
    engine.MakeCurrent();
    engine.scenes().CreateScene("Test");
  }
  ~SceneTestContext() = default;

  // A new live root object of the test scene (or a child of `parent`).
  GameObject* Spawn(const std::string& name = "Object", GameObject* parent = nullptr) {
    if (!parent) return GameObject::Create(name);
    return parent->AddChild(std::make_unique<GameObject>(name));
  }
  template <class T> T* Add(GameObject* o) { return o->AddComponent<T>(); }
  template <class T> T* SpawnWith(const std::string& name = "Object") { return Add<T>(Spawn(name)); }

  // Runs frames of `dt` real seconds each.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
  void RunSeconds(float seconds) { Step(static_cast<int>(seconds / dt + 0.5f)); }

  // Points the asset database at a folder with a project.json.
  void UseAssets(const std::string& dir) { engine.GetSystem<AssetDatabase>()->SetRoot(dir); }

  Engine engine;
  float dt;
};

}  // namespace cape::test
