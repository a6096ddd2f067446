/*
 * Keeps the object tree and the activation state that follows from it. Each object is held by one
 * unique_ptr, in its parent's children_ or its scene's roots_, so a move takes it out of one list
 * and pushes it into another. AddRoot, AddChild and SetParent bring a subtree to life through
 * SetLive, which registers components and then calls RefreshActive. That call recomputes
 * activeInHierarchy_, delivers the callbacks and walks down to the children. Callbacks can change
 * the tree during the walk, so state is stored before they run and checked again afterwards.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace cape {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  // Children first, then own components: a child's destroy work never sees a half-deleted parent.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(const std::string& name) {
  auto& sm = Engine::Current().scenes();
  Scene* scene = sm.activeScene();
  // CreateScene also makes the new scene active, so the next Create lands in the same one.
  if (!scene) scene = sm.CreateScene("Untitled");
  return scene->AddRoot(std::make_unique<GameObject>(name));
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Under an inactive parent the flag still changes, but RefreshActive then finds the same result
  // and delivers nothing.
  activeSelf_ = value;
  RefreshActive();
}

void GameObject::RefreshActive() {
  const bool want = live_ && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // Children depend on this object only through activeInHierarchy_, so an unchanged value ends the
  // walk here.
  if (want == activeInHierarchy_) return;
  activeInHierarchy_ = want;
  Engine& engine = Engine::Current();
  if (want) {
    // Index loop: a callback may add components or children, or deactivate this object again.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (!c->awoken_) {
        // Set before the call, so a refresh started from inside Awake does not awake the component
        // twice.
        c->awoken_ = true;
        c->Awake();
      }
      if (!activeInHierarchy_) return;  // deactivated by a callback, which did the disabling
      if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        engine.QueueStart(*c);
        c->OnEnable();
      }
      if (!activeInHierarchy_) return;
    }
  } else {
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      engine.StopRoutines(*c, true);  // pausable ones wait for the object's return
      // OnDisable answers an earlier OnEnable; a component that was never enabled gets none.
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (activeInHierarchy_) return;  // re-activated by a callback
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i) {
    // If a callback flipped the state, its own nested RefreshActive has already taken the children
    // to the new one.
    if (activeInHierarchy_ != want) return;
    children_[i]->RefreshActive();
  }
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::SetLive(Scene* scene) {
  // Register every component of the subtree first (depth-first in child order, with a stack of
  // its own rather than the call stack), then deliver awake/enable top-down.
  Engine& engine = Engine::Current();
  std::vector<GameObject*> todo{this};
  while (!todo.empty()) {
    GameObject& o = *todo.back();
    todo.pop_back();
    // The whole subtree is marked live and registered before the first Awake, so a callback on one
    // object finds the others already set up.
    o.live_ = true;
    o.scene_ = scene;
    for (auto& c : o.components_) engine.RegisterComponent(*c);
    // Pushed in reverse because the stack pops from the back: with children A and B, A and its
    // subtree are handled before B.
    for (auto it = o.children_.rbegin(); it != o.children_.rend(); ++it) todo.push_back(it->get());
  }
  RefreshActive();
}

// Hands ownership to the caller, or returns null when no list holds the object. scene_ keeps its
// old value, so the caller has to set it.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  transform_.ParentChanged();
  // Searched from the back: unloading takes the last object first, so each removal is O(1)
  // there and the whole unload linear.
  auto take = [this](std::vector<std::unique_ptr<GameObject>>& list) -> std::unique_ptr<GameObject> {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->get() == this) {
        auto self = std::move(*it);
        // A reverse iterator's base() lies one past its element. For the last of three, it.base()
        // is end() and next(it).base() is index 2, the slot to erase.
        list.erase(std::next(it).base());
        return self;
      }
    return nullptr;
  };
  std::unique_ptr<GameObject> self;
  if (parent_) self = take(parent_->children_);
  else if (scene_) self = take(scene_->roots_);
  parent_ = nullptr;
  return self;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  if (!parent_ && !scene_) return;  // a detached root is owned by its builder, not by a scene
  // Read while the old parent is still linked, since world values depend on the parent chain.
  const Vec3 wp = transform_.position();
  const Quat wr = transform_.rotation();
  const Vec3 ws = transform_.lossyScale();
  Scene* oldScene = scene_;
  auto self = DetachFromParent();
  transform_.ParentChanged();
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    SetSceneRecursive(newParent->scene_);
  } else {
    oldScene->roots_.push_back(std::move(self));
    SetSceneRecursive(oldScene);
  }
  if (worldPositionStays) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    // World scale 6 under a parent scale of 2 gives local scale 3. An axis where the parent's
    // scale is 0 takes the world value, avoiding a division by zero.
    Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3(1);
    transform_.setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                  ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  // A live object moved under a parent that is not live keeps live_, but that parent is inactive,
  // so RefreshActive disables it.
  if (newParent && newParent->live_ && !live_) SetLive(newParent->scene_);
  else RefreshActive();
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  GameObject* c = child.get();
  c->transform_.ParentChanged();
  c->parent_ = this;
  children_.push_back(std::move(child));
  c->SetSceneRecursive(scene_);
  // Under a parent that is not live the child is merely linked; a later SetLive on an ancestor
  // picks it up.
  if (live_) c->SetLive(scene_);
  return c;
}

int GameObject::siblingIndex() const {
  // The reference has to bind to something: without parent or scene it takes children_, which does
  // not hold this object, so the result is 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::setSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  int cur = siblingIndex();
  int n = static_cast<int>(list->size());
  // With three siblings, -1 becomes 0 and 5 becomes 2.
  index = index < 0 ? 0 : (index >= n ? n - 1 : index);
  auto self = std::move((*list)[cur]);
  // Erasing first makes index the final position: moving A to 2 in A, B, C gives B, C, A.
  list->erase(list->begin() + cur);
  list->insert(list->begin() + index, std::move(self));
}

std::string GameObject::path() const {
  std::string p = "/" + name;
  for (const GameObject* o = parent_; o; o = o->parent_) p = "/" + o->name + p;
  return p;
}

namespace {
// Depth-first over the path's segments: the first match in child order wins.
GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path) {
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& o : list) {
    if (o->name != head) continue;
    if (slash == std::string_view::npos) return o.get();
    // A miss goes on to the next sibling of the same name, so "Arm/Hand" is found even if the
    // first Arm has no Hand.
    if (GameObject* hit = FindIn(o->children(), path.substr(slash + 1))) return hit;
  }
  return nullptr;
}
}  // namespace

namespace {
// Objects at the path, counted up to `limit`.
std::size_t CountIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path, std::size_t limit) {
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::size_t n = 0;
  for (auto& o : list) {
    if (n >= limit) break;
    if (o->name != head) continue;
    // Passing down what is left of the limit keeps the total within it and ends the search early.
    n += slash == std::string_view::npos ? 1 : CountIn(o->children(), path.substr(slash + 1), limit - n);
  }
  return n;
}
}  // namespace

bool PathIsShared(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  return CountIn(roots, path.substr(1), 2) > 1;
}

GameObject* FindByPath(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path) {
  if (path.empty() || path[0] != '/') return nullptr;
  return FindIn(roots, path.substr(1));
}

GameObject* GameObject::FindChild(std::string_view relativePath) const {
  if (relativePath.empty()) return const_cast<GameObject*>(this);
  return FindIn(children_, relativePath);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  // On an object that is not live the component is just stored, and SetLive registers it later. On
  // a live but inactive one, Awake waits for RefreshActive.
  if (live_) {
    Engine& engine = Engine::Current();
    engine.RegisterComponent(*c);
    if (activeInHierarchy_) {
      c->awoken_ = true;
      c->Awake();
      // Awake may have deactivated the object, or set off a refresh that already enabled this
      // component, so both are checked again.
      if (c->enabled_ && activeInHierarchy_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        engine.QueueStart(*c);
        c->OnEnable();
      }
    }
  }
  return c;
}

Scene::~Scene() { roots_.clear(); }

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> root) {
  GameObject* r = root.get();
  if (r->parent_) r->transform_.ParentChanged();
  r->parent_ = nullptr;
  roots_.push_back(std::move(root));
  // The root is already in roots_ here, so its callbacks can find it by path.
  r->SetLive(this);
  return r;
}

GameObject* Scene::Find(std::string_view path) const { return FindByPath(roots_, path); }

}  // namespace cape
