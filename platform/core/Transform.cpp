/*
 * Derives world poses from local values and serves hierarchy queries through the owning
 * GameObject. World setters convert to a local value, whose change marks this transform and its
 * unmarked descendants stale; the next world read then refreshes the parent before this one.
 * Marking also queues a watched transform, so a watcher can collect changes in a batch. A listed
 * transform and its list point at each other, so each side clears the link when it ends.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"

namespace cape {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// The owner unwatches its transforms before the list ends; any still listed are let go here.
TransformWatchList::~TransformWatchList() {
  for (Transform* t : items_)
    if (t) {
      t->watchSlot_ = -1;
      t->watch_ = nullptr;
    }
}

void TransformWatchList::Take(std::vector<Transform*>& out) {
  out.clear();
  for (Transform* t : items_) {
    if (!t) continue;
    // Freeing the slot lets a later mark list the transform again; watch_ stays set, so it is
    // still watched.
    t->watchSlot_ = -1;
    // Up to date once taken, so that the next change marks it (and lists it) again.
    t->Ready();
    out.push_back(t);
  }
  items_.clear();
  live_ = 0;
}

void Transform::Watch(TransformWatchList& list) {
  if (watch_ == &list) return;
  Unwatch();
  watch_ = &list;
  // Joins even when nothing is stale, so the watcher's next Take includes the starting pose.
  Queue();
}

void Transform::Unwatch() {
  if (!watch_) return;
  if (watchSlot_ >= 0) {
    // Blanked, not erased: the other listed transforms hold indexes into items_, and erasing would
    // shift them.
    watch_->items_[static_cast<std::size_t>(watchSlot_)] = nullptr;
    --watch_->live_;
    watchSlot_ = -1;
  }
  watch_ = nullptr;
}

void Transform::MarkSubtree() {
  stale_ = true;
  Queue();
  for (const auto& child : owner_->children()) {
    Transform& t = child->transform();
    if (!t.stale_) t.MarkSubtree();
  }
}

// The same products as a walk up the chain at each read would give, bit for bit: the parent's
// kept values are exactly what that walk computes for it.
void Transform::Recompute() const {
  const glm::mat4 local = TRS(localPosition_, localRotation_, localScale_);
  if (const Transform* p = parent()) {
    p->Ready();
    worldMatrix_ = p->worldMatrix_ * local;
    worldPosition_ = Vec3(p->worldMatrix_ * Vec4(localPosition_, 1));
    worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
    worldScale_ = p->worldScale_ * localScale_;
  } else {
    worldMatrix_ = local;
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  inverseStale_ = true;
  stale_ = false;
}

void Transform::setPosition(Vec3 pos) {
  // With a parent at (10, 0, 0), unrotated and scaled by 2, the world point (14, 0, 0) becomes
  // local (2, 0, 0).
  setLocalPosition(parent() ? parent()->InverseTransformPoint(pos) : pos);
}

void Transform::setRotation(Quat q) {
  setLocalRotation(parent() ? glm::inverse(parent()->rotation()) * q : q);
}

void Transform::Translate(Vec3 delta, Space space) {
  if (space == Space::Self) delta = TransformDirection(delta);
  setPosition(position() + delta);
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  Quat q = Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes; setRotation below multiplies on
  // the left, for the world's axes.
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  Quat q = AngleAxis(degrees, axis);
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = AngleAxis(degrees, axis);
  setPosition(point + cape::Rotate(q, position() - point));
  setRotation(q * rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 d = worldTarget - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is left as it
  // is.
  if (glm::dot(d, d) < 1e-12f) return;
  setRotation(LookRotation(d, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return t;
}

int Transform::childCount() const { return static_cast<int>(owner_->children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& ch = owner_->children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return &ch[index]->transform();
}

Transform* Transform::Find(std::string_view relativePath) const {
  GameObject* o = owner_->FindChild(relativePath);
  return o ? &o->transform() : nullptr;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  owner_->SetParent(p ? &p->gameObject() : nullptr, worldPositionStays);
}

int Transform::GetSiblingIndex() const { return owner_->siblingIndex(); }
void Transform::SetSiblingIndex(int index) { owner_->setSiblingIndex(index); }
void Transform::SetAsLastSibling() { owner_->setSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& ancestor) const {
  // The walk starts at this transform, so a transform counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent())
    if (t == &ancestor) return true;
  return false;
}

}  // namespace cape
