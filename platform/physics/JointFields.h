#pragma once
// Field types of joint limits that scene data must keep in range (see RangedFields.h for the
// pattern): an angle in degrees between Lo and Hi. Values set by code are clamped when the
// constraint is built.
#include <algorithm>
#include <string>

#include "platform/data/Codecs.h"
#include "platform/math/Math.h"

namespace cape {

template <int Lo, int Hi> struct LimitDegrees {
  float value = 0;
  constexpr LimitDegrees() = default;
  constexpr LimitDegrees(float v) : value(v) {}
  constexpr operator float() const { return value; }
};

template <int Lo, int Hi> struct FieldCodec<LimitDegrees<Lo, Hi>> {
  static void Read(const Json& j, LimitDegrees<Lo, Hi>& v, ReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    if (!(f >= Lo && f <= Hi))
      ctx.Fail("an angle limit lies between " + std::to_string(Lo) + " and " + std::to_string(Hi) +
               " degrees, found " + j.dump());
    v.value = f;
  }
  static Json Write(const LimitDegrees<Lo, Hi>& v) { return FieldCodec<float>::Write(v.value); }
};

// Degrees clamped to [lo, hi], in radians.
inline float LimitRadians(float degrees, float lo, float hi) { return std::clamp(degrees, lo, hi) * Deg2Rad; }

}  // namespace cape
