#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, an ordered list of
// children (owned) and an ordered list of components (owned).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace cape {

class Scene;
class Engine;

namespace detail {
// The typed lookup behind GetComponent<T> and friends: whether a component's dynamic type is a
// T is learnt once per type with dynamic_cast and kept in a small table per T (per thread),
// keyed by the type's type_info, so that a lookup costs a table probe per component instead of
// a walk of the class hierarchy.
template <class T> struct ComponentCast {
  static constexpr std::size_t kSlots = 128;  // power of two
  struct Slot {
    const std::type_info* type;
    bool isA;
  };
  static T* From(Component* c) {
    // An interface beside Component (a cross cast) has no fixed offset from it: ask the runtime.
    if constexpr (!std::is_base_of_v<Component, T>) {
      return dynamic_cast<T*>(c);
    } else {
      return Lookup(c);
    }
  }
  static T* Lookup(Component* c) {
    thread_local Slot table[kSlots] = {};
    const std::type_info* type = &typeid(*c);
    std::size_t h = (reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSlots - 1);
    for (std::size_t probes = 0; probes < kSlots; ++probes, h = (h + 1) & (kSlots - 1)) {
      Slot& s = table[h];
      if (s.type == type) return s.isA ? static_cast<T*>(c) : nullptr;
      if (!s.type) {
        T* t = dynamic_cast<T*>(c);
        s = Slot{type, t != nullptr};
        return t;
      }
    }
    return dynamic_cast<T*>(c);  // more types than slots
  }
};
}  // namespace detail

class GameObject : public Object {
public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  // Makes a new empty object, a root of the active scene, live at once.
  static GameObject* Create(const std::string& name);

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31, named in assets/project.json

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself, all its parents active, and live in a loaded scene.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Delivers OnEnable/OnDisable (and a first Awake) to the components whose state changes.
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }

  Scene* scene() const { return scene_; }
  // True once the object is part of the running world (not a half-built template copy).
  bool live() const { return live_; }

  // ---- Hierarchy ----------------------------------------------------------------------------
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Moves this object under `newParent` (nullptr: a root of its scene). With worldPositionStays
  // the world position, rotation and scale are kept.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  // Adds a detached object (and its subtree) as the last child, making it live if this is.
  GameObject* AddChild(std::unique_ptr<GameObject> child);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // "/" followed by names from the scene root down, joined by "/".
  std::string path() const;
  // Descendant by a relative path of names ("Arm/Hand"); the first match in child order wins.
  GameObject* FindChild(std::string_view relativePath) const;

  // ---- Components ---------------------------------------------------------------------------
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Attaches a component; on a live active object it is awoken and enabled at once.
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(std::make_unique<T>())); }

  // The first component that is a T (in attachment order).
  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = detail::ComponentCast<T>::From(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = detail::ComponentCast<T>::From(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first in child order.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return;
    for (auto& c : components_)
      if (auto* t = detail::ComponentCast<T>::From(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  // This object first, then its parents up to the root.
  template <class T> T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (!includeInactive && !o->activeInHierarchy_ && o->live_) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  void RefreshActive();
  void SetLive(Scene* scene);
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<GameObject> DetachFromParent();

  Transform transform_{*this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool live_ = false;
  bool destroyQueued_ = false;
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Object by path "/A/B" among `roots`, depth-first in child order: the first full match wins.
GameObject* FindByPath(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path);
// True when more than one object among `roots` has the path (siblings of one name).
bool PathIsShared(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path);

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return owner_->GetComponentInParent<T>(inc); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return owner_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponents() const { return owner_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  std::vector<T*> out;
  owner_->GetComponentsInChildren<T>(out, inc);
  return out;
}

}  // namespace cape
