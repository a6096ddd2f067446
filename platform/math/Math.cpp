#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace cape {

namespace {

// Below this length a vector has no usable direction.
constexpr float kTinyLength = 1e-5f;

// Wraps degrees into [0, 360) and returns them as float. Rounding to float can turn
// 359.99999999 into 360, which is the same angle as 0; -0 is reported as 0.
float Wrap360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  if (f >= 360.0f || f == 0.0f) f = 0.0f;
  return f;
}

// A unit vector perpendicular to unit vector a, as close to Up as possible (Right when a is
// vertical).
glm::dvec3 PerpendicularTo(glm::dvec3 a) {
  glm::dvec3 p = glm::dvec3(0, 1, 0) - a * a.y;
  if (glm::length(p) < 1e-6) p = glm::dvec3(1, 0, 0) - a * a.x;
  return glm::normalize(p);
}

}  // namespace

// ---- Colour -------------------------------------------------------------------------------

Color LerpUnclamped(Color a, Color b, float t) {
  return Color{LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t),
               LerpUnclamped(a.b, b.b, t), LerpUnclamped(a.a, b.a, t)};
}

Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// ---- Scalars ------------------------------------------------------------------------------

float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float LerpF(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + Sign(target - cur) * maxDelta;
}

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  float r = std::fmod(t, length);  // exact, sign of t
  if (r < 0.0f) r += length;
  if (r >= length) r = 0.0f;  // r + length rounded up to length
  return r;
}

float DeltaAngle(float cur, float target) {
  float d = Repeat(target - cur, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float MoveTowardsAngle(float cur, float target, float maxDelta) {
  float delta = DeltaAngle(cur, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(cur, cur + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

bool Approximately(float a, float b) {
  float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-6f * scale;
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// ---- Vectors ------------------------------------------------------------------------------

float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }

Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

float Magnitude(Vec3 v) { return glm::length(v); }

float Distance(Vec3 a, Vec3 b) { return glm::length(b - a); }

Vec3 Normalized(Vec3 v) {
  float len = glm::length(v);
  if (len < kTinyLength) return Zero;
  return v / len;
}

Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDistance) {
  Vec3 diff = target - cur;
  float dist = glm::length(diff);
  if (dist <= maxDistance || dist == 0.0f) return target;
  return cur + diff * (maxDistance / dist);
}

Vec3 RotateTowards(Vec3 cur, Vec3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
  float curLen = glm::length(cur);
  float targetLen = glm::length(target);
  if (curLen < kTinyLength || targetLen < kTinyLength)
    return MoveTowards(cur, target, maxMagnitudeDelta);

  float newLen = std::max(0.0f, MoveTowards(curLen, targetLen, maxMagnitudeDelta));
  glm::dvec3 a = glm::dvec3(cur) / static_cast<double>(curLen);
  glm::dvec3 b = glm::dvec3(target) / static_cast<double>(targetLen);
  double angle = std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
  double step = std::max(0.0, static_cast<double>(maxRadiansDelta));
  if (angle <= step) return Vec3(b * static_cast<double>(newLen));

  // Rotate a within the plane of a and b (any plane through a when they are opposite).
  glm::dvec3 perp = b - a * glm::dot(a, b);
  double perpLen = glm::length(perp);
  perp = perpLen < 1e-9 ? PerpendicularTo(a) : perp / perpLen;
  glm::dvec3 dir = a * std::cos(step) + perp * std::sin(step);
  return Vec3(dir * static_cast<double>(newLen));
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  maxLength = std::max(0.0f, maxLength);
  float len = glm::length(v);
  if (len <= maxLength) return v;
  return v * (maxLength / len);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
  float n2 = glm::dot(normal, normal);
  if (n2 < kTinyLength * kTinyLength) return v;
  return v - normal * (glm::dot(v, normal) / n2);
}

Vec3 Project(Vec3 v, Vec3 onNormal) {
  float n2 = glm::dot(onNormal, onNormal);
  if (n2 < kTinyLength * kTinyLength) return Zero;
  return onNormal * (glm::dot(v, onNormal) / n2);
}

Vec3 Reflect(Vec3 direction, Vec3 normal) {
  Vec3 n = Normalized(normal);
  return direction - 2.0f * glm::dot(direction, n) * n;
}

float AngleBetween(Vec3 a, Vec3 b) {
  if (glm::length(a) < kTinyLength || glm::length(b) < kTinyLength) return 0.0f;
  // atan2 of |a x b| and a . b keeps precision near 0 and 180, where acos does not.
  glm::dvec3 da(a), db(b);
  double rad = std::atan2(glm::length(glm::cross(da, db)), glm::dot(da, db));
  return static_cast<float>(rad * (180.0 / 3.14159265358979323846));
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float unsignedAngle = AngleBetween(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

// ---- Rotations ----------------------------------------------------------------------------

Quat Euler(float x, float y, float z) {
  Quat yaw = glm::angleAxis(glm::radians(y), Up);
  Quat pitch = glm::angleAxis(glm::radians(x), Right);
  Quat roll = glm::angleAxis(glm::radians(z), Forward);
  return yaw * pitch * roll;
}

Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vec3 ToEuler(Quat qf) {
  // Worked in double so that yaw and roll stay accurate close to gimbal lock.
  glm::dquat q(qf);
  double n = glm::length(q);
  if (n == 0.0) return Zero;
  q /= n;
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  // Entries of the rotation matrix (row, column) of Ry(yaw) * Rx(pitch) * Rz(roll):
  //   m00 = cy cr + sy sp sr   m01 = sy sp cr - cy sr   m02 = sy cp
  //   m10 = cp sr              m11 = cp cr              m12 = -sp
  //                                                     m22 = cy cp
  const double m00 = 1.0 - 2.0 * (y * y + z * z);
  const double m01 = 2.0 * (x * y - w * z);
  const double m02 = 2.0 * (x * z + w * y);
  const double m10 = 2.0 * (x * y + w * z);
  const double m11 = 1.0 - 2.0 * (x * x + z * z);
  const double m12 = 2.0 * (y * z - w * x);
  const double m22 = 1.0 - 2.0 * (x * x + y * y);

  constexpr double toDeg = 180.0 / 3.14159265358979323846;
  const double cp = std::hypot(m10, m11);
  double pitch, yaw, roll;
  if (cp < 1e-6) {
    // Pitch ±90: yaw and roll turn about the same world axis; only yaw - sp * roll is
    // defined, so roll is taken as 0. With sp = ±1, m00 = cos(yaw - sp roll) and
    // m01 = sp sin(yaw - sp roll).
    const double sp = m12 < 0.0 ? 1.0 : -1.0;
    pitch = sp * 90.0;
    yaw = std::atan2(sp * m01, m00) * toDeg;
    roll = 0.0;
  } else {
    pitch = std::atan2(-m12, cp) * toDeg;
    yaw = std::atan2(m02, m22) * toDeg;
    roll = std::atan2(m10, m11) * toDeg;
  }
  return Vec3(Wrap360(pitch), Wrap360(yaw), Wrap360(roll));
}

Quat AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = Normalized(axis);
  if (n == Zero) return Quat(1, 0, 0, 0);
  return glm::angleAxis(glm::radians(degrees), n);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (f == Zero) return Quat(1, 0, 0, 0);
  Vec3 r = glm::cross(up, f);
  float rLen = glm::length(r);
  if (rLen < 1e-6f) return FromToRotation(Forward, f);
  r /= rLen;
  Vec3 u = glm::cross(f, r);
  // Columns are the images of Right, Up and Forward.
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  if (glm::length(from) < kTinyLength || glm::length(to) < kTinyLength) return Quat(1, 0, 0, 0);
  // In double: the cross product of the float inputs is then exact enough to give an axis
  // perpendicular to both even when they are nearly opposite.
  glm::dvec3 a = glm::normalize(glm::dvec3(from));
  glm::dvec3 b = glm::normalize(glm::dvec3(to));
  glm::dvec3 c = glm::cross(a, b);
  double s = glm::length(c);
  double d = glm::dot(a, b);
  if (s < 1e-9) {
    if (d > 0.0) return Quat(1, 0, 0, 0);
    glm::dvec3 axis = PerpendicularTo(a);
    return Quat(0.0f, static_cast<float>(axis.x), static_cast<float>(axis.y),
                static_cast<float>(axis.z));
  }
  double half = 0.5 * std::atan2(s, d);
  glm::dvec3 v = c * (std::sin(half) / s);
  return Quat(static_cast<float>(std::cos(half)), static_cast<float>(v.x),
              static_cast<float>(v.y), static_cast<float>(v.z));
}

float Angle(Quat a, Quat b) {
  Quat rel = glm::conjugate(a) * b;
  float v = glm::length(Vec3(rel.x, rel.y, rel.z));
  float w = std::fabs(rel.w);
  if (v == 0.0f && w == 0.0f) return 0.0f;
  return 2.0f * std::atan2(v, w) * Rad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  float t = std::max(0.0f, maxDegrees) / angle;
  if (t >= 1.0f) return to;
  return Slerp(from, to, t);
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (t == 0.0f) return a;
  if (t == 1.0f) return b;
  glm::dquat qa(a), qb(b);
  double d = glm::dot(qa, qb);
  if (d < 0.0) {
    qb = -qb;
    d = -d;
  }
  glm::dquat r;
  double theta = std::acos(std::min(1.0, d / (glm::length(qa) * glm::length(qb))));
  double s = std::sin(theta);
  if (s < 1e-9) {
    r = qa * (1.0 - t) + qb * static_cast<double>(t);
  } else {
    r = qa * (std::sin((1.0 - t) * theta) / s) + qb * (std::sin(t * theta) / s);
  }
  return Quat(glm::normalize(r));
}

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (glm::dot(a, b) < 0.0f) b = -b;
  Quat r = a * (1.0f - t) + b * t;
  float len = glm::length(r);
  if (len == 0.0f) return a;
  return r / len;
}

Quat Inverse(Quat q) { return glm::inverse(q); }

Vec3 Rotate(Quat q, Vec3 v) { return q * v; }

// ---- Smoothing ----------------------------------------------------------------------------

namespace {
// The critically damped spring's rate w = 2 / T and its one-step decay k (a cubic fit of e^-x).
struct DampStep {
  float w, k;
  DampStep(float smoothTime, float dt) {
    const float T = std::max(0.0001f, smoothTime);
    w = 2.0f / T;
    const float x = w * dt;
    k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  }
};
}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  const auto [w, k] = DampStep(smoothTime, dt);
  const float d = current - target;
  const float t = (velocity + w * d) * dt;
  velocity = (velocity - w * t) * k;
  float out = target + (d + t) * k;
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
  const auto [w, k] = DampStep(smoothTime, dt);
  const Vec3 d = current - target;
  const Vec3 t = (velocity + w * d) * dt;
  velocity = (velocity - w * t) * k;
  Vec3 out = target + (d + t) * k;
  if (glm::dot(target - current, out - target) > 0.0f) {
    out = target;
    velocity = Zero;
  }
  return out;
}

// ---- Matrices -----------------------------------------------------------------------------

glm::mat4 TRS(Vec3 pos, Quat rot, Vec3 scale) {
  glm::mat4 m = glm::mat4_cast(rot);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(pos, 1.0f);
  return m;
}

}  // namespace cape
