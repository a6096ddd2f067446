// The procedural shapes: sizes, counts, closed surfaces, outward normals and winding.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/data/AssetDatabase.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Distance of p from the surface each shape should lie on (size as in Mesh.h).
float OffSurface(MeshShape s, Vec3 size, Vec3 p) {
  // Only size.x sets the radius, so size.z plays no part for the round shapes.
  const float r = size.x * 0.5f;
  switch (s) {
    case MeshShape::Sphere: return std::abs(Magnitude(p) - r);
    case MeshShape::Capsule: {
      // Half the length of the straight part. For size (1, 3, 1), r is 0.5 and half is 1, so the
      // top point (0, 1.5, 0) clamps to (0, 1, 0), lies 0.5 from it and gives 0. The height must
      // be at least the width, or the clamp range turns inside out.
      const float half = size.y * 0.5f - r;
      const Vec3 axis(0, Clamp(p.y, -half, half), 0);
      return std::abs(Distance(p, axis) - r);
    }
    case MeshShape::Cylinder: {
      const float side = std::abs(std::hypot(p.x, p.z) - r), cap = std::abs(std::abs(p.y) - size.y * 0.5f);
      // Side and caps are measured as if they had no end, so a point far out in a cap's plane also
      // gives 0. The extents check in the test is what rules such points out.
      return std::min(side, cap);
    }
    case MeshShape::Box: {
      const Vec3 d = glm::abs(p) - size * 0.5f;
      return std::min({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
    }
    case MeshShape::Plane: return std::abs(p.y);
    case MeshShape::None: break;
  }
  return 0;
}

// Builds each row's mesh once and goes from coarse to fine: counts, extents, vertices, triangles,
// then edges. Several checks use a position as the outward direction, which works only for convex
// shapes centred on the origin.
TEST(RenderMesh, ShapesAreClosedFrontOutwardsAndTheirSize) {
  struct Case {
    MeshShape shape;
    Vec3 size;
    int segments;
    // A 16-sided row takes 17 vertices. The 8-band sphere has 9 rows, so 9 * 17 = 153; its two
    // pole bands give one triangle per side and the other six give two, so 16 * (2 + 12) = 224.
    // Each cylinder fan adds a centre to its 17 rim vertices, hence 18.
    std::size_t vertices, triangles;
    // False for the plane, whose border edges have no neighbour and whose positions say nothing
    // about which way is out.
    bool closed;
  };
  // Round shapes with 16 sides: a sphere of 8 bands, a capsule of 4 bands per cap plus its side
  // band, a cylinder's side and two fans.
  const Case cases[] = {
      {MeshShape::Box, {1, 2, 3}, 16, 24, 12, true},
      {MeshShape::Plane, {10, 0, 4}, 16, 4, 2, false},
      {MeshShape::Sphere, {2, 2, 2}, 16, 9 * 17, 2 * 16 * 7, true},
      {MeshShape::Capsule, {1, 3, 1}, 16, 10 * 17, 16 * 2 * 8, true},
      {MeshShape::Cylinder, {1.5f, 4, 1.5f}, 16, 2 * 17 + 2 * 18, 4 * 16, true},
      {MeshShape::Sphere, {1, 1, 1}, 3, 3 * 4, 2 * 3 * 1, true},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(MeshShapeName(c.shape)) + " " + std::to_string(c.segments);
    const MeshData m = BuildMesh(c.shape, c.size, c.segments);
    EXPECT_EQ(m.vertexCount(), c.vertices) << what;
    EXPECT_EQ(m.triangleCount(), c.triangles) << what;
    // An assertion that ends the test, because the loops below index the normals by vertex number.
    ASSERT_EQ(m.normals.size(), m.vertexCount()) << what;
    ASSERT_EQ(m.uvs.size(), m.vertexCount()) << what;

    // Extents: at most the size; round outlines at least their polygon's narrowest width.
    const bool round = c.shape != MeshShape::Box && c.shape != MeshShape::Plane;
    // The narrowest case is the 3-sided sphere: 0.5 * (1 + cos 60°) = 0.75, a triangle's height of
    // 1.5 r against the circle's 2 r. With 16 sides the factor is about 0.99.
    const float polygon = round ? 0.5f * (1 + std::cos(Pi / c.segments)) : 1.0f;
    const Vec3 expected = c.shape == MeshShape::Sphere ? Vec3(c.size.x) : c.shape == MeshShape::Capsule ? Vec3(c.size.x, c.size.y, c.size.x)
                          : c.shape == MeshShape::Cylinder ? Vec3(c.size.x, c.size.y, c.size.x) : c.size;
    const Vec3 extent = m.boundsMax - m.boundsMin;
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(extent[a], expected[a] + 1e-4f) << what << " axis " << a;
      // Height does not depend on the number of sides, so on the y axis all shapes but the sphere
      // must reach their full size.
      EXPECT_GE(extent[a], expected[a] * (a == 1 && c.shape != MeshShape::Sphere ? 1.0f : polygon) - 1e-4f) << what << " axis " << a;
    }
    for (std::size_t i = 0; i < m.vertexCount(); ++i) {
      const Vec3 p = m.positions[i], n = m.normals[i];
      EXPECT_NEAR(Magnitude(n), 1, 1e-4f) << what;
      EXPECT_LT(OffSurface(c.shape, c.size, p), 1e-4f) << what << " vertex " << i;
      if (c.closed) {
        EXPECT_GT(Dot(n, p), 0) << what << ": normal " << i << " points inwards";
      } else {
        EXPECT_GT(n.y, 0.99f) << what;
      }
    }
    // Each triangle fronts the way its normals point (Cross(b - a, c - a) out of the front).
    for (std::size_t t = 0; t < m.triangleCount(); ++t) {
      const auto i0 = m.indices[3 * t], i1 = m.indices[3 * t + 1], i2 = m.indices[3 * t + 2];
      const Vec3 g = Cross(m.positions[i1] - m.positions[i0], m.positions[i2] - m.positions[i0]);
      // The strict comparison also fails a triangle without area, whose cross product is zero.
      EXPECT_GT(Dot(g, m.normals[i0] + m.normals[i1] + m.normals[i2]), 0) << what << " triangle " << t;
      if (c.closed) {
        // Uses positions alone, so it would still catch a triangle whose winding and normals were
        // both turned inwards.
        EXPECT_GT(Dot(g, m.positions[i0] + m.positions[i1] + m.positions[i2]), 0) << what << " triangle " << t;
      }
    }
    // Closed: with coincident corners merged, every edge borders exactly two triangles, once
    // in each direction (no holes, no flipped neighbours).
    if (c.closed) {
      // Rounds to 1/10000 of a unit, so vertices that share a place but differ in normal or uv
      // become one corner. Without this, edges along seams and box corners would find no twin.
      auto key = [](Vec3 p) { return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)); };
      std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
      for (std::size_t t = 0; t < m.triangleCount(); ++t)
        for (int e = 0; e < 3; ++e) {
          const auto a = key(m.positions[m.indices[3 * t + e]]), b = key(m.positions[m.indices[3 * t + (e + 1) % 3]]);
          edges[{a, b}]++;
        }
      for (auto& [edge, count] : edges) {
        // A neighbour wound the wrong way runs along the shared edge in the same direction, which
        // shows here as a count of 2.
        EXPECT_EQ(count, 1) << what << ": a directed edge used twice";
        auto twin = edges.find({edge.second, edge.first});
        EXPECT_TRUE(twin != edges.end()) << what << ": an edge without a neighbour (a hole)";
      }
    }
  }
}

TEST(RenderMesh, FilterSharesOneMeshPerShapeAndRejectsUnknownNames) {
  test::SceneTestContext world;
  auto* a = world.SpawnWith<MeshFilter>();
  auto* b = world.SpawnWith<MeshFilter>();
  a->mesh = b->mesh = MeshShape::Capsule;
  a->size = b->size = {1, 2, 1};
  // Compares the pointers, not the contents: equal shape and size must give the very same mesh.
  EXPECT_EQ(a->sharedMesh(), b->sharedMesh());
  b->size = {1, 3, 1};
  EXPECT_NE(a->sharedMesh(), b->sharedMesh()) << "a changed size makes a new mesh";
  a->mesh = MeshShape::None;
  EXPECT_EQ(a->sharedMesh(), nullptr);

  ReadContext ctx;
  ctx.file = "scene.json";
  ctx.pointer = "/objects/0/components/0/fields/mesh";
  MeshShape s = MeshShape::Box;
  FieldCodec<MeshShape>::Read(Json("cylinder"), s, ctx);
  EXPECT_EQ(s, MeshShape::Cylinder);
  try {
    FieldCodec<MeshShape>::Read(Json("cube"), s, ctx);
    FAIL() << "an unknown mesh name was accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.where(), ctx.pointer);
    EXPECT_NE(e.message().find("\"cube\""), std::string::npos);
    // The message has to list the names in exactly this order, so renaming or reordering shapes
    // breaks the match.
    EXPECT_NE(e.message().find("box, sphere, capsule, cylinder, plane"), std::string::npos);
  }
}

}  // namespace
}  // namespace cape
