#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.
// The hierarchy itself (parent, ordered children) is kept by GameObject; Transform offers the
// usual views of it. World values are derived on demand from the parent chain.
#include <cstdint>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace cape {

class GameObject;

enum class Space { World, Self };

class Transform : public Object {
public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }

  // Local values, relative to the parent (the world for a root).
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++changes_;
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    ++changes_;
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    ++changes_;
  }
  // Degrees, each in [0, 360).
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Euler(degrees)); }

  // World values.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q) { setPosition(p); setRotation(q); }
  // Product of the scales along the chain (exact only without rotated non-uniform scale).
  Vec3 lossyScale() const;

  // Unit directions of the local axes in the world.
  Vec3 forward() const { return cape::Rotate(rotation(), Vec3(0, 0, 1)); }
  Vec3 right() const { return cape::Rotate(rotation(), Vec3(1, 0, 0)); }
  Vec3 up() const { return cape::Rotate(rotation(), Vec3(0, 1, 0)); }
  // Turns the object so that its +Z points along `direction` (world up kept as up).
  void setForward(Vec3 direction) { setRotation(LookRotation(direction, Vec3(0, 1, 0))); }

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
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
  // "has anything moved since" test for caches (the physics world's sync before a query).
  static std::uint64_t changeCount() { return changes_; }
  static void NoteChange() { ++changes_; }

private:
  inline static std::uint64_t changes_ = 0;
  GameObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace cape
