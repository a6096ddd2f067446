#pragma once
// Scalar, vector, rotation and colour helpers shared by the whole engine.
//
// Conventions:
//  - Left-handed, Y up, +Z forward, +X right; distances in metres.
//  - Angles are degrees at every interface, except Vec3 RotateTowards whose step is in
//    radians (its parameter name says so).
//  - Euler angles are (x = pitch, y = yaw, z = roll), applied roll first, then pitch, then
//    yaw: q = Ry(yaw) * Rx(pitch) * Rz(roll). Positive yaw turns Forward towards Right,
//    positive pitch turns Forward towards Down, positive roll turns Right towards Up.
//  - Cross is the plain formula, so in this frame Cross(Up, Forward) == Right,
//    Cross(Forward, Right) == Up and Cross(Right, Up) == Forward.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cape {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

// ---- Colour -------------------------------------------------------------------------------

// Linear RGBA, components nominally in [0, 1] (not clamped, so HDR values pass through).
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

Color Lerp(Color a, Color b, float t);  // t clamped to [0, 1]
Color LerpUnclamped(Color a, Color b, float t);

// ---- Scalars ------------------------------------------------------------------------------

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float LerpF(float a, float b, float t);  // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
// Steps from cur towards target by at most maxDelta, landing exactly on target.
// A negative maxDelta moves away from target.
float MoveTowards(float cur, float target, float maxDelta);
// t wrapped into [0, length). length must be > 0 (returns 0 otherwise).
float Repeat(float t, float length);
// Shortest signed difference target - cur in degrees, in (-180, 180].
float DeltaAngle(float cur, float target);
// MoveTowards along the shortest way round. The result is not wrapped; when target is within
// reach it is returned exactly as given.
float MoveTowardsAngle(float cur, float target, float maxDelta);
// Interpolates the shortest way round (t clamped); the result is not wrapped.
float LerpAngle(float a, float b, float t);
// Equal within 1e-6 absolute near zero, 1e-6 relative for larger magnitudes.
bool Approximately(float a, float b);
// 1 for v >= 0 (including -0), -1 otherwise.
float Sign(float v);

// ---- Vectors ------------------------------------------------------------------------------

float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Magnitude(Vec3 v);
float Distance(Vec3 a, Vec3 b);
// Unit vector along v; the zero vector for |v| < 1e-5.
Vec3 Normalized(Vec3 v);
// Steps from cur towards target by at most maxDistance metres, landing exactly on target.
Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDistance);
// Turns the direction of cur towards that of target by at most maxRadiansDelta (RADIANS) and
// moves its length towards target's by at most maxMagnitudeDelta. Negative angle steps are
// treated as zero. With a (near) zero input this falls back to MoveTowards.
Vec3 RotateTowards(Vec3 cur, Vec3 target, float maxRadiansDelta, float maxMagnitudeDelta);
// v shortened to at most maxLength (negative maxLength counts as 0).
Vec3 ClampMagnitude(Vec3 v, float maxLength);
// v with its component along normal removed (normal need not be unit; zero normal → v).
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);
// Component of v along onNormal (need not be unit; zero onNormal → zero).
Vec3 Project(Vec3 v, Vec3 onNormal);
// Mirror of direction about the plane with the given normal (normalised here; zero normal →
// direction unchanged).
Vec3 Reflect(Vec3 direction, Vec3 normal);
// Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
float AngleBetween(Vec3 a, Vec3 b);
// AngleBetween(from, to) with the sign that makes AngleAxis(SignedAngle(f, t, axis), axis)
// turn f towards t (positive when Dot(axis, Cross(f, t)) >= 0). The magnitude is the plain
// 3D angle, not the angle of the vectors projected onto the plane of axis.
// SignedAngle(Forward, Right, Up) == +90.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);

// ---- Rotations ----------------------------------------------------------------------------

Quat Euler(Vec3 degrees);
Quat Euler(float x, float y, float z);
// Euler angles (pitch, yaw, roll) of q, each in [0, 360). Pitch comes out in [0, 90] or
// [270, 360). When pitch is within ~1e-6 rad of ±90 (gimbal lock) roll is reported as 0 and
// the whole heading goes into yaw. Euler(ToEuler(q)) reproduces the rotation of q.
Vec3 ToEuler(Quat q);
// Rotation by degrees about axis (normalised here; zero axis → identity).
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation taking Forward onto forward and Up as close to up as possible. Zero forward gives
// identity; forward parallel to up (or zero up) gives FromToRotation(Forward, forward).
Quat LookRotation(Vec3 forward, Vec3 up = Up);
// Shortest rotation taking the direction of from onto that of to. Opposite directions turn
// 180 degrees about an axis perpendicular to from, chosen as close to Up as possible.
Quat FromToRotation(Vec3 from, Vec3 to);
// Angle in degrees, [0, 180], of the rotation taking a to b.
float Angle(Quat a, Quat b);
// Turns from towards to by at most maxDegrees (never past to; negative counts as 0).
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
// Spherical interpolation along the short path, t clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
// Normalised linear interpolation along the short path, t clamped to [0, 1].
Quat Lerp(Quat a, Quat b, float t);
Quat Inverse(Quat q);
Vec3 Rotate(Quat q, Vec3 v);

// ---- Smoothing ----------------------------------------------------------------------------

// Critically damped approach to target over roughly smoothTime seconds. velocity is the
// caller's state (units per second) and is updated. Never overshoots target; on reaching it
// velocity is reset to 0. No speed limit.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt);

// ---- Matrices -----------------------------------------------------------------------------

// Translation * rotation * scale: scales first, then rotates, then translates.
glm::mat4 TRS(Vec3 pos, Quat rot, Vec3 scale);

}  // namespace cape
