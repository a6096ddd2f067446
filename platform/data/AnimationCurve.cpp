/*
 * Evaluates keyed curves, either straight between keys or as cubic Hermite segments, and converts
 * them from and to JSON. Reading passes from the codec to ReadKeys and then ReadKey, each
 * reporting bad input through the ReadContext. The strictly rising key times enforced there are
 * what the binary search in Evaluate depends on. The checks rely on ctx.Fail not returning, since
 * the code after them uses the value as if it were valid.
 */
#include "platform/data/AnimationCurve.h"

#include <algorithm>
#include <string>

namespace cape {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // The zero tangents are placeholders, as linear evaluation ignores them. Linear(0, 10, 2, 20) at
  // 0.5 has s = 0.25 and gives 12.5.
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}, true);
}

// With a single key at time 0, times on either side of it end in one of the clamps of Evaluate.
AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, 0, 0}}, false); }

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  // Outside the keys the curve holds its end values. A time strictly inside has a key on both
  // sides, so it - 1 and it below are valid.
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key whose time is above t; the segment is [hi - 1, hi].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  const float span = b.time - a.time;
  // Guards the division below against keys that share a time.
  if (span <= 0) return b.value;
  const float s = (t - a.time) / span;
  if (linear_) return a.value + (b.value - a.value) * s;
  const float s2 = s * s, s3 = s2 * s;
  // At s = 0 only h00 is 1 and at s = 1 only h01 is; the others are 0 there. Halfway the weights
  // are 0.5, 0.125, 0.5 and -0.125, so keys (0, 0) and (2, 4) with zero tangents give 2, and an
  // outTangent of 4 on the first adds 0.125 * 2 * 4 = 1.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per time unit; the unit-interval basis needs them per segment.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

namespace {

float ReadNumber(const Json& j, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, found " + JsonTypeName(j));
  return j.get<float>();
}

Keyframe ReadKey(const Json& j, bool linear, ReadContext& ctx) {
  Keyframe k;
  bool tangents = false;
  if (j.is_array()) {
    if (j.size() != 2 && j.size() != 4)
      ctx.Fail("a key is [time, value] or [time, value, inTangent, outTangent], found a list of " +
               std::to_string(j.size()));
    // The order of the slots is the order of the list; a two-number key leaves the tangents at
    // their defaults.
    float* slots[4] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
    for (std::size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope s(ctx, i);
      *slots[i] = ReadNumber(j[i], ctx);
    }
    tangents = j.size() == 4;
  } else if (j.is_object()) {
    for (auto& [name, value] : j.items()) {
      ReadContext::Scope s(ctx, name);
      if (name == "time") k.time = ReadNumber(value, ctx);
      else if (name == "value") k.value = ReadNumber(value, ctx);
      else if (name == "inTangent") k.inTangent = ReadNumber(value, ctx), tangents = true;
      else if (name == "outTangent") k.outTangent = ReadNumber(value, ctx), tangents = true;
      else ctx.Fail("unknown key field \"" + name + "\" (time, value, inTangent, outTangent)");
    }
    // A missing field would otherwise pass silently with its default value.
    for (const char* required : {"time", "value"})
      if (!j.contains(required)) ctx.Fail(std::string("a key needs \"") + required + "\"");
  } else {
    ctx.Fail("expected a key (an object or a list of numbers), found " + JsonTypeName(j));
  }
  // What counts is that tangents were given, so even zeros are refused here.
  if (linear && tangents) ctx.Fail("a linear curve takes no tangents");
  return k;
}

std::vector<Keyframe> ReadKeys(const Json& j, bool linear, ReadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of keys, found " + JsonTypeName(j));
  std::vector<Keyframe> keys;
  keys.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    Keyframe k = ReadKey(j[i], linear, ctx);
    // Equal times fail too: 0, 1, 1 stops at the third key.
    if (!keys.empty() && !(k.time > keys.back().time))
      ctx.Fail("key times must rise: " + std::to_string(k.time) + " follows " + std::to_string(keys.back().time));
    keys.push_back(k);
  }
  return keys;
}

}  // namespace

void FieldCodec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, ReadContext& ctx) {
  if (j.is_array()) {
    // The bare list form has no place for the linear flag, so it is read as a Hermite curve.
    v = AnimationCurve(ReadKeys(j, false, ctx), false);
    return;
  }
  if (!j.is_object()) ctx.Fail("expected a curve (a list of keys or {\"keys\": [...]}), found " + JsonTypeName(j));
  bool linear = false;
  for (auto& [name, value] : j.items()) {
    if (name != "keys" && name != "linear") {
      ReadContext::Scope s(ctx, name);
      ctx.Fail("unknown curve field \"" + name + "\" (keys, linear)");
    }
  }
  // Read before the keys, wherever it stands in the object, because ReadKey needs it to judge
  // tangents.
  if (j.contains("linear")) {
    ReadContext::Scope s(ctx, "linear");
    FieldCodec<bool>::Read(j["linear"], linear, ctx);
  }
  if (!j.contains("keys")) ctx.Fail("a curve needs \"keys\"");
  ReadContext::Scope s(ctx, "keys");
  v = AnimationCurve(ReadKeys(j["keys"], linear, ctx), linear);
}

Json FieldCodec<AnimationCurve>::Write(const AnimationCurve& v) {
  Json keys = Json::array();
  for (const Keyframe& k : v.keys()) {
    // Linear keys are written without tangents because Read would refuse them.
    if (v.linear()) keys.push_back(Json::array({k.time, k.value}));
    else keys.push_back(Json{{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
  }
  return Json{{"linear", v.linear()}, {"keys", keys}};
}

}  // namespace cape
