/*
 * Turns a primitive or a custom index list into a flat list of triangle corners, and that list
 * into a Bullet shape. BuildShape takes its corners from TriangleCorners, so both mesh kinds share
 * one path: a convex hull for a dynamic body, a triangle mesh otherwise. The triangle data is kept
 * in the collider's proxy because the shape only refers to it.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(MeshCollider) {
  b.base<Collider>();
  b.field("primitive", &MeshCollider::primitive);
  b.field("size", &MeshCollider::size);
  b.field("vertices", &MeshCollider::vertices);
  b.field("triangles", &MeshCollider::triangles);
  b.state("meshVersion", &MeshCollider::version_);
  b.op("MarkMeshChanged", &MeshCollider::MarkMeshChanged);
}

ShapeKey MeshCollider::shapeKey() const {
  // Vertices and triangles enter the key by count alone, so moving one of 8 vertices still gives
  // 8. The version is what tells such an edit apart.
  return ShapeKey{{static_cast<float>(primitive), size.x, size.y, size.z, static_cast<float>(vertices.size()),
                   static_cast<float>(triangles.size()), static_cast<float>(version_)}};
}

std::vector<Vec3> MeshCollider::TriangleCorners() const {
  std::vector<Vec3> out;
  const Vec3 h = Vec3(size) * 0.5f;
  // Each quad a, b, c, d is listed clockwise seen from its front.
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // Splits the quad along a-c into a, b, c and a, c, d. Both halves keep the clockwise order, so
    // they face the same way.
    out.insert(out.end(), {a, b, c, a, c, d});
  };
  switch (primitive) {
    case MeshPrimitive::Plane:
      quad({-h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z});
      break;
    case MeshPrimitive::Box:
      quad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z});      // +Y
      quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z});  // -Y
      quad({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z});      // +X
      quad({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z});  // -X
      quad({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z});      // +Z
      quad({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z});  // -Z
      break;
    case MeshPrimitive::Custom: {
      const int n = static_cast<int>(vertices.size());
      // One or two left-over indices are ignored: with 7 indices, triangles start at 0 and 3 and
      // the last index is unused.
      for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // One bad index drops its whole triangle, and later triples keep their alignment.
        // BuildShape does the warning.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        out.insert(out.end(), {vertices[static_cast<std::size_t>(a)], vertices[static_cast<std::size_t>(b)],
                               vertices[static_cast<std::size_t>(c)]});
      }
      break;
    }
  }
  return out;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vec3 scale, bool dynamicBody, ColliderProxy& proxy) const {
  if (primitive == MeshPrimitive::Custom) {
    bool bad = triangles.size() % 3 != 0;
    for (int i : triangles) bad = bad || i < 0 || i >= static_cast<int>(vertices.size());
    if (bad)
      Log::Warning("MeshCollider on " + gameObject().path() +
                   ": triangles must be triples of vertex indices; bad triples are left out");
  }
  const std::vector<Vec3> corners = TriangleCorners();
  // With no usable triangle the caller still gets a shape object, one that touches nothing.
  if (corners.empty()) return std::make_unique<btEmptyShape>();
  // Bullet's BVH triangle mesh is meant for bodies that forces do not move, so a dynamic body gets
  // a hull.
  if (dynamicBody) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which would otherwise run for each point;
    // recalcLocalAabb then does it once.
    for (const Vec3& v : corners) hull->addPoint(ToBt(v * scale), false);
    hull->recalcLocalAabb();
    return hull;
  }
  // Bullet's triangle normal (b - a) x (c - a) points to the side from which the corners run
  // clockwise in this left-handed space: the front, which its back-face filter keeps.
  proxy.mesh = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
    proxy.mesh->addTriangle(ToBt(corners[i] * scale), ToBt(corners[i + 1] * scale), ToBt(corners[i + 2] * scale));
  // The shape stores the pointer without owning the mesh, so proxy.mesh must live as long as the
  // shape does.
  return std::make_unique<btBvhTriangleMeshShape>(proxy.mesh.get(), true);
}

}  // namespace cape
