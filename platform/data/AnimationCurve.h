#pragma once
// A curve of one variable, y = f(t), set in scene data: key points joined by cubic Hermite
// segments (each key has an incoming and an outgoing slope) or, on a linear curve, by straight
// lines. Outside the first and last key the curve holds the end values; a curve without keys
// reads 0 everywhere.
//
// In data, either a list of keys (Hermite) or an object:
//   [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, [1, 1, 0, 0], [2, 0]]
//   {"linear": true, "keys": [[0, 0], [0.5, 1], [1, 0]]}
// A key is an object (tangents optional, default 0) or a list [time, value] or
// [time, value, inTangent, outTangent]. Tangents are slopes in value units per time unit.
// Key times must rise strictly; a linear curve takes no tangents (its slopes follow the keys).
#include <vector>

#include "platform/data/Codecs.h"

namespace cape {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key from the left
  float outTangent = 0;  // slope leaving the key to the right
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
  AnimationCurve() = default;
  // Keys sorted by time are expected (as from data); the constructor does not reorder them.
  explicit AnimationCurve(std::vector<Keyframe> keys, bool linear = false)
      : keys_(std::move(keys)), linear_(linear) {}
  // A straight line from (t0, v0) to (t1, v1), held constant outside.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // The value 1 over the whole range (the neutral amplitude profile).
  static AnimationCurve Constant(float value);

  float Evaluate(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  bool linear() const { return linear_; }
  bool operator==(const AnimationCurve&) const = default;

private:
  std::vector<Keyframe> keys_;
  bool linear_ = false;
};

template <> struct FieldCodec<AnimationCurve> {
  static void Read(const Json& j, AnimationCurve& v, ReadContext& ctx);
  static Json Write(const AnimationCurve& v);
};

}  // namespace cape
