#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.
// The hierarchy itself (parent, ordered children) is kept by GameObject; Transform offers the
// usual views of it. World values are derived from the parent chain once per change and kept:
// a change of a local value or of the parent marks the transform and its subtree, and the next
// world read recomputes the marked chain from the root down (an unmarked transform's ancestors
// are unmarked too, so a marking stops at a transform already marked).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace cape {

class GameObject;
class Transform;

enum class Space { World, Self };

// The transforms of one watcher (the physics world) whose world pose may have changed since the
// watcher last took them: a watched transform joins when its world pose is marked for
// recompute (a change of its own, of an ancestor or of its parent), once until it is taken.
class TransformWatchList {
public:
  TransformWatchList() = default;
  TransformWatchList(const TransformWatchList&) = delete;
  TransformWatchList& operator=(const TransformWatchList&) = delete;
  ~TransformWatchList();

  bool empty() const { return live_ == 0; }
  // Hands the changed transforms over in the order they joined (each brought up to date) and
  // starts an empty list.
  void Take(std::vector<Transform*>& out);

private:
  friend class Transform;
  std::vector<Transform*> items_;  // nullptr where a transform left
  std::size_t live_ = 0;
};

class Transform : public Object {
public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  ~Transform() override { Unwatch(); }

  GameObject& gameObject() const { return *owner_; }

  // Local values, relative to the parent (the world for a root).
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Changed();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
  }
  // Degrees, each in [0, 360).
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Euler(degrees)); }

  // World values.
  Vec3 position() const {
    Ready();
    return worldPosition_;
  }
  void setPosition(Vec3 p);
  Quat rotation() const {
    Ready();
    return worldRotation_;
  }
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q) { setPosition(p); setRotation(q); }
  // Product of the scales along the chain (exact only without rotated non-uniform scale).
  Vec3 lossyScale() const {
    Ready();
    return worldScale_;
  }

  // Unit directions of the local axes in the world.
  Vec3 forward() const { return cape::Rotate(rotation(), Vec3(0, 0, 1)); }
  Vec3 right() const { return cape::Rotate(rotation(), Vec3(1, 0, 0)); }
  Vec3 up() const { return cape::Rotate(rotation(), Vec3(0, 1, 0)); }
  // Turns the object so that its +Z points along `direction` (world up kept as up).
  void setForward(Vec3 direction) { setRotation(LookRotation(direction, Vec3(0, 1, 0))); }

  glm::mat4 localToWorldMatrix() const {
    Ready();
    return worldMatrix_;
  }
  glm::mat4 worldToLocalMatrix() const {
    Ready();
    if (inverseStale_) {
      worldInverse_ = glm::inverse(worldMatrix_);
      inverseStale_ = false;
    }
    return worldInverse_;
  }
  Vec3 TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
  Vec3 InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
  // Directions rotate only; vectors also scale.
  Vec3 TransformDirection(Vec3 d) const { return cape::Rotate(rotation(), d); }
  Vec3 InverseTransformDirection(Vec3 d) const { return cape::Rotate(glm::inverse(rotation()), d); }
  Vec3 TransformVector(Vec3 v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0)); }
  Vec3 InverseTransformVector(Vec3 v) const { return Vec3(worldToLocalMatrix() * Vec4(v, 0)); }

  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3(0, 1, 0));
  void LookAt(const Transform& target, Vec3 worldUp = Vec3(0, 1, 0)) { LookAt(target.position(), worldUp); }

  // Hierarchy views (kept by the GameObject).
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const;
  Transform* GetChild(int index) const;
  // Finds a descendant by a relative path of names joined by "/" ("Arm/Hand").
  Transform* Find(std::string_view relativePath) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;

  // Counts every change of any transform's local values or parent in this process: a cheap
  // "has anything moved since" test for caches (the physics world watches its own transforms
  // instead, see TransformWatchList).
  static std::uint64_t changeCount() { return changes_; }
  static void NoteChange() { ++changes_; }
  // The parent changed (the GameObject calls this): the world pose of the subtree is recomputed.
  void ParentChanged() { Changed(); }

  // True while the kept world pose waits to be recomputed at the next world read.
  bool worldStale() const { return stale_; }

  // Reports the changes of this transform's world pose to `list` (joining it now), until
  // Unwatch or the end of either. One list at a time.
  void Watch(TransformWatchList& list);
  void Unwatch();
  TransformWatchList* watcher() const { return watch_; }

private:
  void Changed() {
    ++changes_;
    if (!stale_) MarkSubtree();
  }
  void MarkSubtree();
  void Queue() {
    if (watch_ && watchSlot_ < 0) {
      watchSlot_ = static_cast<std::ptrdiff_t>(watch_->items_.size());
      watch_->items_.push_back(this);
      ++watch_->live_;
    }
  }
  friend class TransformWatchList;
  void Ready() const {
    if (stale_) Recompute();
  }
  void Recompute() const;

  inline static std::uint64_t changes_ = 0;
  GameObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  // The world pose as last computed; valid while stale_ is false. The inverse matrix is made on
  // first use after each recompute.
  TransformWatchList* watch_ = nullptr;
  std::ptrdiff_t watchSlot_ = -1;  // place in watch_'s list while listed
  mutable bool stale_ = true;
  mutable bool inverseStale_ = true;
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable glm::mat4 worldMatrix_{1.0f};
  mutable glm::mat4 worldInverse_{1.0f};
};

}  // namespace cape
