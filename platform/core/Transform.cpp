/*
 * Computes world values by recursing up the parent chain, with nothing cached. World setters
 * convert their argument into the parent's space and store it through the local setters, which
 * also advance the shared change counter. Hierarchy calls are forwarded to the owning GameObject.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"

namespace cape {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localToWorldMatrix() const {
  // The parent's matrix goes on the left, so a point takes the local transform first and then each
  // ancestor's.
  glm::mat4 local = TRS(localPosition_, localRotation_, localScale_);
  if (Transform* p = parent()) return p->localToWorldMatrix() * local;
  return local;
}

Vec3 Transform::position() const {
  if (Transform* p = parent()) return p->TransformPoint(localPosition_);
  return localPosition_;
}

void Transform::setPosition(Vec3 pos) {
  // With an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as local (2, 0,
  // 0). The parent's matrix must be invertible, so no zero scale up the chain.
  setLocalPosition(parent() ? parent()->InverseTransformPoint(pos) : pos);
}

Quat Transform::rotation() const {
  if (Transform* p = parent()) return glm::normalize(p->rotation() * localRotation_);
  return localRotation_;
}

void Transform::setRotation(Quat q) {
  // Solves world = parent * local for the local rotation.
  setLocalRotation(parent() ? glm::inverse(parent()->rotation()) * q : q);
}

Vec3 Transform::lossyScale() const {
  if (Transform* p = parent()) return p->lossyScale() * localScale_;
  return localScale_;
}

void Transform::Translate(Vec3 delta, Space space) {
  // The delta is rotated but not scaled: a step of length 1 moves one world unit even under a
  // parent of scale 2.
  if (space == Space::Self) delta = TransformDirection(delta);
  setPosition(position() + delta);
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  Quat q = Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes; on the left, as below, about the
  // world's.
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
  // Swings the arm from the point to the object: (3, 0, 0) turned 180 degrees about Y around (1,
  // 0, 0) lands on (-1, 0, 0). The cape:: prefix is needed because the member Rotate hides the
  // free function.
  setPosition(point + cape::Rotate(q, position() - point));
  setRotation(q * rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 d = worldTarget - position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation is kept.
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

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &ancestor) return true;
  return false;
}

}  // namespace cape
