#pragma once
// Field types of collider shapes that scene data must keep in range. Each reads from data like
// its plain counterpart (a number, a list of three numbers, a whole number) and fails the load
// with the file and the field's path when the value is out of range. In code they behave like the
// plain value: they convert to it and can be assigned from it. Values set by code are not checked;
// a shape built from a negative size uses 0.
#include "platform/data/Codecs.h"
#include "platform/math/Math.h"

namespace cape {

// A length in metres, never below zero (radius, height).
struct NonNegativeFloat {
  float value = 0;
  constexpr NonNegativeFloat() = default;
  constexpr NonNegativeFloat(float v) : value(v) {}
  constexpr operator float() const { return value; }
  NonNegativeFloat& operator+=(float d) { value += d; return *this; }
  NonNegativeFloat& operator-=(float d) { value -= d; return *this; }
  NonNegativeFloat& operator*=(float f) { value *= f; return *this; }
  NonNegativeFloat& operator/=(float f) { value /= f; return *this; }
};

// A size in metres along the three local axes, each component never below zero.
struct NonNegativeVec3 : Vec3 {
  using Vec3::Vec3;
  constexpr NonNegativeVec3() : Vec3(0.0f) {}
  constexpr NonNegativeVec3(const Vec3& v) : Vec3(v) {}
};

// The local axis a capsule lies along: 0 = X, 1 = Y, 2 = Z.
struct CapsuleAxis {
  int value = 1;
  constexpr CapsuleAxis() = default;
  constexpr CapsuleAxis(int v) : value(v) {}
  constexpr operator int() const { return value; }
};

template <> struct FieldCodec<NonNegativeFloat> {
  static void Read(const Json& j, NonNegativeFloat& v, ReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    if (f < 0) ctx.Fail("must not be negative, found " + j.dump());
    v.value = f;
  }
  static Json Write(const NonNegativeFloat& v) { return FieldCodec<float>::Write(v.value); }
};

template <> struct FieldCodec<NonNegativeVec3> {
  static void Read(const Json& j, NonNegativeVec3& v, ReadContext& ctx) {
    Vec3 f;
    FieldCodec<Vec3>::Read(j, f, ctx);
    if (f.x < 0 || f.y < 0 || f.z < 0) ctx.Fail("no component may be negative, found " + j.dump());
    v = NonNegativeVec3(f);
  }
  static Json Write(const NonNegativeVec3& v) { return FieldCodec<Vec3>::Write(v); }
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
