/*
 * Generates the vertices and triangles of the procedural shapes and shares the results.
 * ProceduralMesh looks a shape up in a cache and on a miss calls BuildMesh, which picks the
 * generator for the shape and then sets the bounds. The generators add geometry through Builder,
 * which also settles the winding, so they need not care about corner order. Spheres and capsules
 * are both lists of rings handed to BuildLathe.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

namespace cape {

namespace {

// Starts at 1, so an id of 0 marks a MeshData that was never given one. Atomic because NewMeshId
// and BuildMesh take ids without a lock.
std::atomic<std::uint64_t> gNextMeshId{1};

// Appends to a mesh it does not own. Triangle reads positions and normals back by index, so
// vertices must be added before the triangles that use them.
struct Builder {
  MeshData& m;
  std::uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(Normalized(n));
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
  }
  // Adds a triangle fronting the side its vertex normals point to (see the winding rule in
  // Mesh.h), whatever order the corners come in. Degenerate triangles are dropped.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3 g = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The length of `g` is twice the triangle's area. Quads that touch a pole have two corners in
    // one spot, and this drops the empty half.
    if (Dot(g, g) < 1e-14f) return;
    const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (Dot(g, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  // Corners must follow each other around the outline, in either direction, because the split runs
  // along the diagonal a-c.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

// Faces share no vertices: each gets four of its own (24 in total), so normals stay flat and the
// texture covers every face from 0 to 1.
void BuildBox(Builder& b, Vec3 size) {
  const Vec3 h = size * 0.5f;
  // For each face: its normal and two in-plane axes.
  const Vec3 faces[6][3] = {
      {Right, Forward, Up}, {Left, Back, Up}, {Up, Right, Forward},
      {Down, Right, Back},  {Forward, Left, Up}, {Back, Right, Up},
  };
  for (auto& f : faces) {
    const Vec3 n = f[0], u = f[1], v = f[2];
    // The products are per component. For size (2, 4, 6), `h` is (1, 2, 3), so the Right face has
    // its centre at (1, 0, 0), with `du` (0, 0, 3) and `dv` (0, 2, 0).
    const Vec3 c = n * h;
    const Vec3 du = u * h, dv = v * h;
    const std::uint32_t i0 = b.Vertex(c - du - dv, n, {0, 0});
    const std::uint32_t i1 = b.Vertex(c + du - dv, n, {1, 0});
    const std::uint32_t i2 = b.Vertex(c + du + dv, n, {1, 1});
    const std::uint32_t i3 = b.Vertex(c - du + dv, n, {0, 1});
    b.Quad(i0, i1, i2, i3);
  }
}

void BuildPlane(Builder& b, Vec3 size) {
  const float hx = size.x * 0.5f, hz = size.z * 0.5f;
  const std::uint32_t i0 = b.Vertex({-hx, 0, -hz}, Up, {0, 0});
  const std::uint32_t i1 = b.Vertex({hx, 0, -hz}, Up, {1, 0});
  const std::uint32_t i2 = b.Vertex({hx, 0, hz}, Up, {1, 1});
  const std::uint32_t i3 = b.Vertex({-hx, 0, hz}, Up, {0, 1});
  b.Quad(i0, i1, i2, i3);
}

// A ring of the round shapes: unit direction around y at `segment` of `sides`.
Vec3 Around(int segment, int sides) {
  const float a = 2 * Pi * static_cast<float>(segment) / static_cast<float>(sides);
  return {std::sin(a), 0, std::cos(a)};
}

// Rings of latitude from the top pole down. Each ring has sides + 1 vertices (the seam is
// doubled so the texture wraps). `rings` lists (polar angle, y offset) pairs; consecutive
// rings are joined by a band of quads (triangles at the poles).
void BuildLathe(Builder& b, float radius, int sides, const std::vector<std::pair<float, float>>& rings) {
  std::vector<std::uint32_t> prev, cur;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const float theta = rings[r].first, yOffset = rings[r].second;
    const float s = std::sin(theta), c = std::cos(theta);
    cur.clear();
    for (int j = 0; j <= sides; ++j) {
      // A unit vector that serves as both the direction from the ring's own centre and the normal.
      // `yOffset` moves the position only, which keeps the shading of a capsule's caps round.
      const Vec3 dir = Around(j, sides) * s + Vec3(0, c, 0);
      const Vec2 uv{static_cast<float>(j) / sides, 1 - static_cast<float>(r) / (rings.size() - 1)};
      cur.push_back(b.Vertex(dir * radius + Vec3(0, yOffset, 0), dir, uv));
    }
    if (r > 0)
      for (int j = 0; j < sides; ++j) b.Quad(prev[j], cur[j], cur[j + 1], prev[j + 1]);
    std::swap(prev, cur);
  }
}

// Half as many bands as sides keeps the quads near the equator roughly square: 16 sides give 8
// bands of 22.5 degrees. At least 2 are needed, as a single band would join pole to pole and
// enclose nothing.
void BuildSphere(Builder& b, float radius, int sides) {
  const int lat = std::max(2, sides / 2);
  std::vector<std::pair<float, float>> rings;
  for (int i = 0; i <= lat; ++i) rings.push_back({Pi * i / lat, 0.0f});
  BuildLathe(b, radius, sides, rings);
}

void BuildCapsule(Builder& b, float radius, float height, int sides) {
  const int cap = std::max(1, sides / 4);  // rings per hemisphere, pole excluded
  const float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<std::pair<float, float>> rings;
  for (int i = 0; i <= cap; ++i) rings.push_back({0.5f * Pi * i / cap, half});
  // The equator appears twice, at +half and -half, and the band between the two rings is the
  // straight wall. With radius 0.5, height 2 and 16 sides, `cap` is 4 and `half` 0.5, giving 10
  // rings. When `half` is 0 the wall has no area and Triangle drops it.
  for (int i = 0; i <= cap; ++i) rings.push_back({0.5f * Pi + 0.5f * Pi * i / cap, -half});
  BuildLathe(b, radius, sides, rings);
}

// The wall and the caps have separate rim vertices, since the wall's normals point sideways and
// the caps' point up or down.
void BuildCylinder(Builder& b, float radius, float height, int sides) {
  const float h = height * 0.5f;
  std::uint32_t prevTop = 0, prevBottom = 0;
  for (int j = 0; j <= sides; ++j) {
    const Vec3 d = Around(j, sides);
    const float u = static_cast<float>(j) / sides;
    const std::uint32_t top = b.Vertex(d * radius + Vec3(0, h, 0), d, {u, 1});
    const std::uint32_t bottom = b.Vertex(d * radius - Vec3(0, h, 0), d, {u, 0});
    if (j > 0) b.Quad(prevTop, prevBottom, bottom, top);
    prevTop = top;
    prevBottom = bottom;
  }
  for (float sideSign : {1.0f, -1.0f}) {
    const Vec3 n{0, sideSign, 0};
    const std::uint32_t centre = b.Vertex({0, sideSign * h, 0}, n, {0.5f, 0.5f});
    std::uint32_t prev = 0;
    for (int j = 0; j <= sides; ++j) {
      const Vec3 d = Around(j, sides);
      const std::uint32_t rim = b.Vertex(d * radius + Vec3(0, sideSign * h, 0), n, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.z});
      // Both caps list their corners in the same order; Triangle turns the ones on the side where
      // that order faces inwards.
      if (j > 0) b.Triangle(centre, prev, rim);
      prev = rim;
    }
  }
}

std::string SizeText(Vec3 s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%gx%gx%g", s.x, s.y, s.z);
  return buf;
}

}  // namespace

std::string_view MeshShapeName(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box: return "box";
    case MeshShape::Sphere: return "sphere";
    case MeshShape::Capsule: return "capsule";
    case MeshShape::Cylinder: return "cylinder";
    case MeshShape::Plane: return "plane";
    case MeshShape::None: break;
  }
  return "";
}

// Inverts MeshShapeName by trying each shape in turn, so a new shape must be added to this list as
// well as to that switch.
std::optional<MeshShape> MeshShapeFromName(std::string_view name) {
  for (MeshShape s : {MeshShape::None, MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder, MeshShape::Plane})
    if (MeshShapeName(s) == name) return s;
  return std::nullopt;
}

MeshData BuildMesh(MeshShape shape, Vec3 size, int segments) {
  MeshData m;
  m.id = gNextMeshId++;
  m.name = std::string(MeshShapeName(shape)) + " " + SizeText(size);
  const int sides = std::max(3, segments);
  // Negative extents become 0, though the name above keeps the size as requested.
  size = glm::max(size, Vec3(0));
  Builder b{m};
  switch (shape) {
    case MeshShape::Box: BuildBox(b, size); break;
    case MeshShape::Plane: BuildPlane(b, size); break;
    case MeshShape::Sphere: BuildSphere(b, size.x * 0.5f, sides); break;
    // A height below the diameter is raised to it, which makes the capsule a sphere.
    case MeshShape::Capsule: BuildCapsule(b, size.x * 0.5f, std::max(size.y, size.x), sides); break;
    case MeshShape::Cylinder: BuildCylinder(b, size.x * 0.5f, size.y, sides); break;
    case MeshShape::None: break;
  }
  ComputeBounds(m);
  m.closed = shape != MeshShape::Plane;
  return m;
}

std::uint64_t NewMeshId() { return gNextMeshId++; }

void ComputeBounds(MeshData& m) {
  // Without vertices the bounds stay as they were, which for a new MeshData is zero.
  if (m.positions.empty()) return;
  m.boundsMin = m.boundsMax = m.positions[0];
  for (const Vec3& p : m.positions) {
    m.boundsMin = glm::min(m.boundsMin, p);
    m.boundsMax = glm::max(m.boundsMax, p);
  }
}

std::shared_ptr<const MeshData> ProceduralMesh(MeshShape shape, Vec3 size, int segments) {
  if (shape == MeshShape::None) return nullptr;
  // Square and box shapes ignore the segment count; keep one entry for them.
  if (shape == MeshShape::Box || shape == MeshShape::Plane) segments = 0;
  using Key = std::tuple<int, float, float, float, int>;
  static std::mutex mutex;
  static std::map<Key, std::shared_ptr<const MeshData>> cache;
  // Uses the same minimum of 3 as BuildMesh, so segment counts that build the same mesh share an
  // entry.
  const Key key{static_cast<int>(shape), size.x, size.y, size.z, std::max(3, segments)};
  // Held during the build too, so two threads asking for the same shape get one mesh. Entries are
  // not removed: a size that changes continuously adds a mesh for each value it passes through.
  std::lock_guard lock(mutex);
  auto& slot = cache[key];
  if (!slot) slot = std::make_shared<const MeshData>(BuildMesh(shape, size, segments));
  return slot;
}

void FieldCodec<MeshShape>::Read(const Json& j, MeshShape& v, ReadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a mesh name (box, sphere, capsule, cylinder, plane), found " + JsonTypeName(j));
  auto s = MeshShapeFromName(j.get<std::string>());
  if (!s) ctx.Fail("unknown mesh \"" + j.get<std::string>() + "\" (box, sphere, capsule, cylinder, plane)");
  v = *s;
}

}  // namespace cape
