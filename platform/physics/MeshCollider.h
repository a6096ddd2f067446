#pragma once
// A triangle mesh collider, for static scenery (and kinematic bodies). On a dynamic body it
// collides as the convex hull of its vertices.
//
// The mesh is either `vertices` (local space, metres) with `triangles` (three vertex indices per
// triangle, front face the side from which the corners run clockwise, as the renderer draws
// them), or a built-in primitive: a plane of size.x by size.z facing +Y, or a box of `size`, both
// centred at the origin. Queries hit a mesh from its front side only.
//
// The mesh is rebuilt when the primitive, the size or the vertex or triangle count changes; code
// that edits vertex positions in place calls MarkMeshChanged().
#include <vector>

#include "platform/physics/Collider.h"

namespace cape {

enum class MeshPrimitive { Custom = 0, Plane = 1, Box = 2 };
CAPE_ENUM_RANGE(MeshPrimitive, MeshPrimitive::Custom, MeshPrimitive::Box);

class MeshCollider : public Collider {
  CAPE_COMPONENT(MeshCollider)
public:
  MeshPrimitive primitive = MeshPrimitive::Custom;
  NonNegativeVec3 size{1, 1, 1};  // of the primitive, metres
  std::vector<Vec3> vertices;
  std::vector<int> triangles;

  void MarkMeshChanged() { ++version_; }
  // The triangles as built (primitive or custom), three vertices each, local space.
  std::vector<Vec3> TriangleCorners() const;

  ShapeKey shapeKey() const override;
  Vec3 shapeCenter() const override { return Vec3(0.0f); }
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 worldScale, bool dynamicBody, ColliderProxy& proxy) const override;

private:
  int version_ = 0;
};

}  // namespace cape
