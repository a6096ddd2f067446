#pragma once
// Field types that scene data must keep in range. Each reads from data like its plain
// counterpart (a number, a list of three numbers) and fails the load with the file and the
// field's path when the value is out of range. In code they behave like the plain value: they
// convert to it and can be assigned from it; values set by code are not checked. (Made from a
// plain value only explicitly, so `flag ? field : 0.5f` and the like stay plain numbers.)
#include <sstream>
#include <string>

#include "platform/data/Codecs.h"
#include "platform/math/Math.h"

namespace cape {

// A length in metres, never below zero (radius, height).
struct NonNegativeFloat {
  float value = 0;
  constexpr NonNegativeFloat() = default;
  constexpr explicit NonNegativeFloat(float v) : value(v) {}
  constexpr operator float() const { return value; }
  NonNegativeFloat& operator=(float v) { value = v; return *this; }
  NonNegativeFloat& operator+=(float d) { value += d; return *this; }
  NonNegativeFloat& operator-=(float d) { value -= d; return *this; }
  NonNegativeFloat& operator*=(float f) { value *= f; return *this; }
  NonNegativeFloat& operator/=(float f) { value /= f; return *this; }
};

// A length of a shape in metres (a radius, a height): 0 to kMax, the bound of NonNegativeVec3.
struct ShapeLength {
  static constexpr float kMax = 100000;
  float value = 0;
  constexpr ShapeLength() = default;
  constexpr explicit ShapeLength(float v) : value(v) {}
  constexpr operator float() const { return value; }
  ShapeLength& operator=(float v) { value = v; return *this; }
};

// A size in metres along the three local axes, each component from 0 to kMax (100 km: far
// beyond any city, well inside what the physics can hold without losing its precision).
struct NonNegativeVec3 : Vec3 {
  static constexpr float kMax = 100000;
  using Vec3::Vec3;
  constexpr NonNegativeVec3() : Vec3(0.0f) {}
  constexpr NonNegativeVec3(const Vec3& v) : Vec3(v) {}
};

// A share of something (a speed, a height): 0..1.
struct UnitFraction {
  float value = 0;
  constexpr UnitFraction() = default;
  constexpr explicit UnitFraction(float v) : value(v) {}
  constexpr operator float() const { return value; }
  UnitFraction& operator=(float v) { value = v; return *this; }
};

template <> struct FieldCodec<UnitFraction> {
  static void Read(const Json& j, UnitFraction& v, ReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    if (!(f >= 0 && f <= 1)) ctx.Fail("must lie between 0 and 1, found " + j.dump());
    v.value = f;
  }
  static Json Write(const UnitFraction& v) { return FieldCodec<float>::Write(v.value); }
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

template <> struct FieldCodec<ShapeLength> {
  static void Read(const Json& j, ShapeLength& v, ReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    if (f < 0) ctx.Fail("must not be negative, found " + j.dump());
    if (f > ShapeLength::kMax) ctx.Fail("must not exceed 100000, found " + j.dump());
    v.value = f;
  }
  static Json Write(const ShapeLength& v) { return FieldCodec<float>::Write(v.value); }
};

template <> struct FieldCodec<NonNegativeVec3> {
  static void Read(const Json& j, NonNegativeVec3& v, ReadContext& ctx) {
    Vec3 f;
    FieldCodec<Vec3>::Read(j, f, ctx);
    if (f.x < 0 || f.y < 0 || f.z < 0) ctx.Fail("no component may be negative, found " + j.dump());
    if (f.x > NonNegativeVec3::kMax || f.y > NonNegativeVec3::kMax || f.z > NonNegativeVec3::kMax)
      ctx.Fail("no component may exceed 100000, found " + j.dump());
    v = NonNegativeVec3(f);
  }
  static Json Write(const NonNegativeVec3& v) { return FieldCodec<Vec3>::Write(v); }
};

// A number that data must keep within Lo..Hi, both included and whole (a count, a code, an
// angle in degrees):   IntIn<0, 100000> burstCount{0};   FloatIn<1, 179> fieldOfView{60};
template <class T, long long Lo, long long Hi> struct Bounded {
  static_assert(Lo <= Hi);
  T value{};
  constexpr Bounded() = default;
  constexpr explicit Bounded(T v) : value(v) {}
  constexpr operator T() const { return value; }
  Bounded& operator=(T v) { value = v; return *this; }
  Bounded& operator+=(T d) { value += d; return *this; }
  Bounded& operator-=(T d) { value -= d; return *this; }
  Bounded& operator*=(T f) { value *= f; return *this; }
  Bounded& operator/=(T f) { value /= f; return *this; }
};
template <int Lo, int Hi> using IntIn = Bounded<int, Lo, Hi>;
template <long long Lo, long long Hi> using FloatIn = Bounded<float, Lo, Hi>;

// A number above zero (a mass, a clip distance, a scale).
struct PositiveFloat {
  float value = 1;
  constexpr PositiveFloat() = default;
  constexpr explicit PositiveFloat(float v) : value(v) {}
  constexpr operator float() const { return value; }
  PositiveFloat& operator=(float v) { value = v; return *this; }
  PositiveFloat& operator*=(float f) { value *= f; return *this; }
  PositiveFloat& operator/=(float f) { value /= f; return *this; }
};

template <class T, long long Lo, long long Hi> struct FieldCodec<Bounded<T, Lo, Hi>> {
  static void Read(const Json& j, Bounded<T, Lo, Hi>& v, ReadContext& ctx) {
    T x{};
    FieldCodec<T>::Read(j, x, ctx);
    if (!(x >= static_cast<T>(Lo) && x <= static_cast<T>(Hi)))
      ctx.Fail("must lie between " + std::to_string(Lo) + " and " + std::to_string(Hi) + ", found " + j.dump());
    v.value = x;
  }
  static Json Write(const Bounded<T, Lo, Hi>& v) { return FieldCodec<T>::Write(v.value); }
};

template <> struct FieldCodec<PositiveFloat> {
  static void Read(const Json& j, PositiveFloat& v, ReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    if (!(f > 0)) ctx.Fail("must be above 0, found " + j.dump());
    v.value = f;
  }
  static Json Write(const PositiveFloat& v) { return FieldCodec<float>::Write(v.value); }
};

// A count that data may not make negative (a magazine size). Code may still set any value.
struct NonNegativeInt {
  int value = 0;
  constexpr NonNegativeInt() = default;
  constexpr NonNegativeInt(int v) : value(v) {}
  constexpr operator int() const { return value; }
};

template <> struct FieldCodec<NonNegativeInt> {
  static void Read(const Json& j, NonNegativeInt& v, ReadContext& ctx) {
    int i = 0;
    FieldCodec<int>::Read(j, i, ctx);
    if (i < 0) ctx.Fail("must not be negative, found " + j.dump());
    v.value = i;
  }
  static Json Write(const NonNegativeInt& v) { return v.value; }
};

// A tuning value that data must keep within [Lo / Scale, Hi / Scale] (whole-number bounds, so
// the type works on every compiler): FloatInRange<1, 100> is 1 to 100, FloatInRange<1, 50, 10>
// is 0.1 to 5.
template <int Lo, int Hi, int Scale = 1> struct FloatInRange {
  static constexpr float kMin = static_cast<float>(Lo) / static_cast<float>(Scale);
  static constexpr float kMax = static_cast<float>(Hi) / static_cast<float>(Scale);
  float value = kMin;
  constexpr FloatInRange() = default;
  constexpr FloatInRange(float v) : value(v) {}
  constexpr operator float() const { return value; }
};

template <int Lo, int Hi, int Scale> struct FieldCodec<FloatInRange<Lo, Hi, Scale>> {
  using T = FloatInRange<Lo, Hi, Scale>;
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    if (!(f >= T::kMin && f <= T::kMax)) {
      std::ostringstream bounds;  // the shortest form of the bounds: "0.1", "5"
      bounds << "must lie between " << T::kMin << " and " << T::kMax << ", found ";
      ctx.Fail(bounds.str() + j.dump());
    }
    v.value = f;
  }
  static Json Write(const T& v) { return FieldCodec<float>::Write(v.value); }
};

// An enumeration stored as an integer whose values run from 0 to Count - 1: data outside that
// fails the load. Used as the base of a FieldCodec specialisation for the enumeration.
template <class T, int Count> struct ClosedEnumCodec {
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    int i = 0;
    FieldCodec<int>::Read(j, i, ctx);
    if (i < 0 || i >= Count) ctx.Fail("must be one of 0 to " + std::to_string(Count - 1) + ", found " + j.dump());
    v = static_cast<T>(i);
  }
  static Json Write(T v) { return static_cast<int>(v); }
};

}  // namespace cape
