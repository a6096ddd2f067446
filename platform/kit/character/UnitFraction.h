#pragma once
// A tuning value that scene data must keep within 0..1 (a share of a speed, of a height).
// Reads from data like a number and fails the load, naming the file and the field, when it lies
// outside the range; in code it behaves like the float it holds.
#include <string>

#include "platform/data/Codecs.h"

namespace cape {

struct UnitFraction {
  float value = 0;
  constexpr UnitFraction() = default;
  constexpr UnitFraction(float v) : value(v) {}
  constexpr operator float() const { return value; }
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

}  // namespace cape
