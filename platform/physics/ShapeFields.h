#pragma once
// Field types of collider shapes that scene data must keep in range (the general ones are in
// platform/data/RangedFields.h). Values set by code are not checked; a shape built from a
// negative size uses 0.
#include "platform/data/Codecs.h"
#include "platform/data/RangedFields.h"
#include "platform/math/Math.h"

namespace cape {

// The local axis a capsule lies along: 0 = X, 1 = Y, 2 = Z.
struct CapsuleAxis {
  int value = 1;
  constexpr CapsuleAxis() = default;
  constexpr CapsuleAxis(int v) : value(v) {}
  constexpr operator int() const { return value; }
};

template <> struct FieldCodec<CapsuleAxis> {
  static void Read(const Json& j, CapsuleAxis& v, ReadContext& ctx) {
    int i = 0;
    FieldCodec<int>::Read(j, i, ctx);
    if (i < 0 || i > 2) ctx.Fail("a capsule direction is 0 (X), 1 (Y) or 2 (Z), found " + std::to_string(i));
    v.value = i;
  }
  static Json Write(const CapsuleAxis& v) { return v.value; }
};

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size
  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(Vec3 p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, min(), max()); }
};

// Shown in dumps as {"center": [x, y, z], "size": [x, y, z]}; never read from data.
template <> struct FieldCodec<Bounds> {
  static Json Write(const Bounds& b) {
    return Json{{"center", FieldCodec<Vec3>::Write(b.center)}, {"size", FieldCodec<Vec3>::Write(b.size())}};
  }
};

}  // namespace cape
