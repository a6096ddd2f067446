#pragma once
// A loaded scene: its build index and name, and its root objects in order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace cape {

class Scene {
public:
  Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
  ~Scene();

  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // Adds a detached object as the last root and makes it live (awake, enable).
  GameObject* AddRoot(std::unique_ptr<GameObject> root);
  // Object by path "/Root/Child/..."; the first match in child order wins.
  GameObject* Find(std::string_view path) const;

  // Calls fn(GameObject&) on every object, depth-first in child order.
  template <class Fn> void ForEachObject(Fn&& fn) const {
    for (auto& r : roots_) Visit(*r, fn);
  }

private:
  friend class GameObject;
  friend class Engine;
  friend class SceneManager;
  template <class Fn> static void Visit(GameObject& o, Fn& fn) {
    fn(o);
    for (std::size_t i = 0; i < o.children().size(); ++i) Visit(*o.children()[i], fn);
  }
  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace cape
