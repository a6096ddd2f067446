#pragma once
// Triangle meshes as plain CPU data, and the procedural shapes the scenes are built from.
//
// Winding: a triangle's front is the side from which its corners (a, b, c) appear clockwise,
// so in the engine's left-handed space Cross(b - a, c - a) points out of its front. Every
// procedural shape is closed (the plane excepted) and fronts outwards; normals point out.
//
// Shapes are centred on the origin. `size` is in metres:
//   box       full extents along x, y, z
//   sphere    diameter size.x
//   capsule   diameter size.x, total height size.y (tip to tip, at least the diameter), along y
//   cylinder  diameter size.x, height size.y, along y, with flat caps
//   plane     size.x by size.z in the xz-plane, facing +y (one-sided)
// `segments` is the number of sides around the y axis for the round shapes (at least 3).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Codecs.h"
#include "platform/math/Math.h"

namespace cape {

struct MeshData {
  std::uint64_t id = 0;  // unique per mesh made in this process (GPU caches key on it)
  std::string name;      // "box 1x2x1", for logs
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;  // three per triangle
  Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  // Skinning, empty for rigid meshes: per vertex up to four bones (indices into the drawer's
  // bone list, as floats) with weights that sum to 1. A skinned mesh takes its colours from
  // the drawer's palette: uvs[i].x is the vertex's palette slot.
  std::vector<Vec4> boneIndices, boneWeights;
  // Bumped by whoever rewrites a dynamic mesh (cloth) in place, so GPU copies upload again.
  std::uint64_t version = 0;
  // A closed solid with its fronts outwards (the procedural shapes but the plane): seen from
  // anywhere outside, its back faces lie behind its fronts, so the shadow map needs only those.
  bool closed = false;

  std::size_t vertexCount() const { return positions.size(); }
  std::size_t triangleCount() const { return indices.size() / 3; }
  Vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  // Radius of the sphere around boundsCenter() that holds every vertex.
  float boundingRadius() const { return Magnitude(boundsMax - boundsMin) * 0.5f; }
  bool skinned() const { return !boneWeights.empty(); }
};

// A fresh id for a mesh made outside BuildMesh.
std::uint64_t NewMeshId();
// Sets boundsMin/boundsMax from the positions.
void ComputeBounds(MeshData& m);

enum class MeshShape { None, Box, Sphere, Capsule, Cylinder, Plane };

// "box", "sphere", "capsule", "cylinder", "plane"; "" for None.
std::string_view MeshShapeName(MeshShape shape);
std::optional<MeshShape> MeshShapeFromName(std::string_view name);

// Builds a shape (not cached). None gives an empty mesh.
MeshData BuildMesh(MeshShape shape, Vec3 size, int segments);
// The shared, immutable mesh for these parameters, built once per process.
std::shared_ptr<const MeshData> ProceduralMesh(MeshShape shape, Vec3 size, int segments);

// In data a shape is its name; an unknown name is an error naming the known ones.
template <> struct FieldCodec<MeshShape> {
  static void Read(const Json& j, MeshShape& v, ReadContext& ctx);
  static Json Write(MeshShape v) { return std::string(MeshShapeName(v)); }
};

}  // namespace cape
