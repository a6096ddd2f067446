#pragma once
// The engine: owns the scenes, the time, the log, the random source, the engine systems
// (physics, animation, audio, rendering plug in here) and the frame loop. One engine is the
// current one; the static facades (Time, Log::Current, Random::Current, Instance lookups) use it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"

namespace cape {

// Frame and game time. Values in seconds.
struct TimeState {
  double time = 0;            // scaled time at the start of the current frame (fixed time inside fixed steps)
  double unscaledTime = 0;
  double fixedTime = 0;       // scaled time of the last fixed step
  float deltaTime = 0;        // scaled frame time; the fixed step inside fixed steps
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;  // real frame times are capped to this before scaling
  std::uint64_t frameCount = 0;          // frames started so far
  int targetFrameRate = -1;              // a request to the frame loop; -1 = as fast as possible
  bool inFixedStep = false;
  double fixedAccumulator = 0;
};

// A platform layer that takes part in the frame loop. Each hook runs at its place in
// Engine::Frame; the default does nothing.
class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  virtual void FrameBegin() {}
  // After every component's FixedUpdate, once per fixed step (the physics step and its callbacks).
  virtual void FixedStep(float /*dt*/) {}
  // After the timed sequences: state machines, animation events, the IK pass.
  virtual void Animate(float /*dt*/) {}
  virtual void Render() {}
  // After the removal of destroyed objects.
  virtual void FrameEnd() {}
};

// Systems register a factory once (a static registrar beside the system); every engine makes
// one of each, in order of `order`.
using SystemFactory = std::function<std::unique_ptr<EngineSystem>()>;
void RegisterSystemFactory(int order, std::type_index type, SystemFactory factory);

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull() { return current_; }
  // Makes this the current engine (the constructor does so when there is none).
  void MakeCurrent() { current_ = this; }

  // Runs one frame of `realDeltaSeconds` real time. The frame order:
  //   1. scene loads advance (a finished load activates its scene: awake, enable)
  //   2. time advances; `atStart` (the runner's scripted input); systems' FrameBegin
  //   3. zero or more fixed steps: Start of new components, every FixedUpdate, systems' FixedStep
  //      (physics step, trigger and collision callbacks)
  //   4. Start of new components, then every Update
  //   5. timed sequences and delayed calls that are due
  //   6. systems' Animate (state machines, animation events, IK pass)
  //   7. every LateUpdate
  //   8. systems' Render
  //   9. removal of destroyed objects (disable and destroy callbacks); systems' FrameEnd
  void Frame(float realDeltaSeconds, const std::function<void()>& atStart = {});

  TimeState& time() { return time_; }
  SceneManager& scenes() { return scenes_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  ApplicationState& app() { return app_; }

  template <class T> T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  EngineSystem* AddSystem(std::unique_ptr<EngineSystem> system);

  // Removes an object (with its children) or a component at the end of the frame in which
  // `delaySeconds` of scaled time have passed.
  void Destroy(Object* target, float delaySeconds = 0);
  // Removes at once, with the disable and destroy callbacks.
  void DestroyImmediate(Object* target);
  // Keeps a root object across scene changes.
  void DontDestroyOnLoad(GameObject& root);

  // First component of type T on an active object of the loaded scenes (scene order, then
  // depth-first in child order), or nullptr.
  template <class T> T* FindObjectOfType() const {
    T* found = nullptr;
    ForEachLiveObject([&](GameObject& o) {
      if (found || !o.activeInHierarchy()) return;
      found = o.GetComponent<T>();
    });
    return found;
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachLiveObject([&](GameObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return;
      for (auto* c : o.GetComponents<T>()) out.push_back(c);
    });
    return out;
  }
  // Object by path, in the loaded scenes in order (then among the objects kept across scenes).
  GameObject* FindObject(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;
  // Every object of the loaded scenes and the kept ones, depth-first in child order.
  void ForEachLiveObject(const std::function<void(GameObject&)>& fn) const;

  // ---- Used by the core itself -------------------------------------------------------------
  // `pauseWhileInactive`: while the owner's object is inactive the routine waits (a timed wait
  // does not run down) instead of ending; destroying the owner still ends it.
  RoutineId StartRoutine(Component& owner, Routine routine, bool pauseWhileInactive = false);
  void StopRoutine(RoutineId id);
  // Ends the owner's routines; `deactivating` (its object switched off) keeps the pausable ones.
  void StopRoutines(const Component& owner, bool deactivating = false);
  void AddInvoke(Component& owner, std::function<void()> fn, double delay, double repeat);
  void CancelInvokes(const Component& owner);
  bool HasInvokes(const Component& owner) const;
  void RegisterComponent(Component& c);
  void UnregisterComponent(Component& c);
  void QueueStart(Component& c);
  std::size_t liveComponentCount() const { return liveComponents_; }

private:
  struct RoutineEntry {
    RoutineId id;
    Ref<Component> owner;
    Routine::Handle handle;
    bool running = false;
    bool cancelled = false;
    bool pauseWhileInactive = false;
  };
  struct InvokeEntry {
    Ref<Component> owner;
    std::function<void()> fn;
    double due;
    double repeat;
  };
  struct DestroyEntry {
    std::shared_ptr<Object*> target;
    double due;
  };
  void RunStarts();
  void RunSequences();
  void ResumeRoutine(RoutineEntry& e);
  bool WaitOver(const RoutineWait& w) const;
  void ProcessDestroys();
  void CompactComponents();
  void DestroyObjectNow(GameObject& g);
  void DestroyComponentNow(Component& c);
  void ClearRoutines();

  static Engine* current_;
  TimeState time_;
  SceneManager scenes_;
  Log log_;
  Random random_;
  ApplicationState app_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<Component*> components_;  // creation order; null slots are compacted at frame end
  std::size_t liveComponents_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  RoutineId nextRoutineId_ = 1;
  std::vector<InvokeEntry> invokes_;
  std::vector<DestroyEntry> destroys_;
};

// Frame and game time of the current engine.
namespace Time {
inline float deltaTime() { return Engine::Current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
inline float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
inline float time() { return static_cast<float>(Engine::Current().time().time); }
inline float unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
inline float timeScale() { return Engine::Current().time().timeScale; }
inline void setTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
inline std::uint64_t frameCount() { return Engine::Current().time().frameCount; }
inline void setTargetFrameRate(int fps) { Engine::Current().time().targetFrameRate = fps; }
}  // namespace Time

// Shorthands on the current engine.
inline void Destroy(Object* target, float delaySeconds = 0) { Engine::Current().Destroy(target, delaySeconds); }
template <class T> T* FindObjectOfType() { return Engine::Current().FindObjectOfType<T>(); }

// The `Instance` rule of the scene singletons: the cached component while it exists, otherwise
// the first active one in the loaded scenes (cached for next time).
template <class T> T* FindInstance(Ref<T>& cache) {
  if (!cache) cache = Engine::Current().FindObjectOfType<T>();
  return cache.get();
}

}  // namespace cape
