#pragma once
// Components: the behaviour attached to scene objects. The engine calls the lifecycle methods
// below at fixed moments; the order in which they run is written down once, in Engine::Frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace cape {

class GameObject;
class Transform;
struct TypeInfo;
struct Collision;
class Collider;

class Component : public Object {
public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  // The registered type of this component (see platform/data/Reflection.h).
  virtual const TypeInfo& type() const = 0;

  bool enabled() const { return enabled_; }
  // Calls OnEnable / OnDisable when the object is active in its hierarchy.
  void set_enabled(bool value);
  // Enabled and on an object active in its hierarchy (the state in which Update runs).
  bool isActiveAndEnabled() const { return enabledCalled_; }

  // ---- Lifecycle, called by the engine -----------------------------------------------------
  // Once, when the object is first active (even if this component is disabled).
  virtual void Awake() {}
  // Each time the component becomes enabled on an active object, and after Awake at creation.
  virtual void OnEnable() {}
  // Once, before the first Update (or FixedUpdate) this component receives.
  virtual void Start() {}
  // Every fixed step of 0.02 s scaled time; Time::deltaTime() is the fixed step inside.
  virtual void FixedUpdate() {}
  virtual void Update() {}
  // Every frame after the animator.
  virtual void LateUpdate() {}
  // During the animator's IK pass, once per animator layer that asks for it.
  virtual void OnAnimatorIK(int /*layerIndex*/) {}
  virtual void OnDisable() {}
  // Once, when the component or its object is removed (only if it was awoken).
  virtual void OnDestroy() {}
  // Physics contacts (see platform/physics).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // ---- Timed sequences and delayed calls ---------------------------------------------------
  // Starts a coroutine owned by this component: it runs at once up to its first wait, then
  // resumes in the frame loop's sequence phase. Deactivating or destroying the object ends it;
  // disabling only this component does not.
  RoutineId StartCoroutine(Routine routine);
  // The same, except that deactivating the object pauses the coroutine instead of ending it:
  // it waits, its timed wait standing still, and goes on once the object is active again.
  RoutineId StartPausableCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();
  // Runs `fn` after `delaySeconds` of scaled game time (repeating every `repeatSeconds` when > 0).
  void Invoke(std::function<void()> fn, float delaySeconds, float repeatSeconds = 0);
  // Runs a registered operation of this component by name (no arguments) after a delay.
  void Invoke(const std::string& operation, float delaySeconds);
  void InvokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds);
  void CancelInvoke();
  bool IsInvoking() const;

  // ---- Lookups on the owning object, its parents and its children --------------------------
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  bool CompareTag(const std::string& tag) const;

private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered, OnDisable not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool inWorld_ = false;  // registered with the engine's frame loop
  std::size_t slot_ = 0;  // index in the engine's component list
};

}  // namespace cape
