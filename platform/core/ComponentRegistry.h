#pragma once
// A registry of the live components of one type, for the lookups a frame makes often (counts,
// spawn places) that would otherwise walk the whole scene: a component joins in OnEnable and
// leaves in OnDisable (so it holds what is enabled on an active object), remembering the engine
// that was current when it joined; every read sees only the members of the current engine.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"

namespace cape {

template <class T> class ComponentRegistry {
public:
  static void Join(T& c) {
    Members().push_back(Member{&c, &Engine::Current()});
    ++Version();
  }
  static void Leave(T& c) {
    auto& m = Members();
    auto it = std::find_if(m.begin(), m.end(), [&](const Member& x) { return x.component == &c; });
    if (it == m.end()) return;
    m.erase(it);
    ++Version();
  }

  // Calls fn(T&) for every member of the current engine, in order of joining.
  template <class Fn> static void ForEach(Fn&& fn) {
    const Engine* e = &Engine::Current();
    for (const Member& x : Members())
      if (x.engine == e) fn(*x.component);
  }

  // The members of the current engine in scene order (as Engine::FindObjectsOfType lists them),
  // for callers whose picks must not depend on the order components were enabled in. Ordered
  // with one scene walk after each change of the members, kept until the next one.
  static const std::vector<T*>& InSceneOrder() {
    Ordered& o = Order();
    const Engine* e = &Engine::Current();
    if (o.engine != e || o.version != Version()) {
      o.list.clear();
      for (T* c : Engine::Current().template FindObjectsOfType<T>())
        if (c->isActiveAndEnabled()) o.list.push_back(c);
      o.engine = e;
      o.version = Version();
    }
    return o.list;
  }

private:
  struct Member {
    T* component;
    const Engine* engine;
  };
  struct Ordered {
    std::vector<T*> list;
    const Engine* engine = nullptr;
    std::uint64_t version = ~0ull;
  };
  // Never destroyed, so that a component ending after the statics (at exit) can still leave.
  static std::vector<Member>& Members() {
    static auto* members = new std::vector<Member>;
    return *members;
  }
  static std::uint64_t& Version() {
    static std::uint64_t version = 0;
    return version;
  }
  static Ordered& Order() {
    static auto* order = new Ordered;
    return *order;
  }
};

}  // namespace cape
