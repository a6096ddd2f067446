#pragma once
// Exact casts of rays and capsules against simple shapes, for the query paths that do not need
// Bullet's general (iterative) convex casts. All functions take the motion as a vector `d` and
// report the hit as a fraction `t` of it (0..1), with the unit surface normal at the hit facing
// the caster. They run in the frame where the shape is simplest: callers transform into it.
#include "platform/math/Math.h"

namespace cape::shapecast {

// The ray o + t·d against the axis-aligned box of half extents `half` centred at the origin.
// A ray that starts inside (or on) the box does not hit it.
bool RayBox(Vec3 o, Vec3 d, Vec3 half, float& t, Vec3& normal);

// The ray against the capsule of radius r around the segment a..b (a sphere when a == b).
// A ray that starts inside the capsule does not hit it.
bool RayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float& t, Vec3& normal);

// How a swept shape meets a shape it already touches or overlaps at the start of the move.
enum class SweepStart {
  Clear,    // apart at the start: the hit, if any, is the first contact on the way
  Blocked,  // touching or overlapping and moving further in: a hit at t = 0
  Leaving,  // touching or overlapping and moving out: no hit
};

// A capsule whose segment runs along the box's local axis `axis` (0 = X, 1 = Y, 2 = Z), centred
// at c with half segment length h and radius r, moved by d, against the axis-aligned box of half
// extents `half` centred at the origin. With Blocked the normal is the way out of the overlap.
bool CapsuleBoxSweep(Vec3 c, int axis, float h, float r, Vec3 d, Vec3 half, float& t, Vec3& normal,
                     SweepStart* start = nullptr);

// A capsule (centre c, half segment h along the unit axis u, radius r) moved by d against a
// capsule with a parallel axis (centre c2, half segment h2 along u, radius r2).
bool CapsuleCapsuleSweep(Vec3 c, Vec3 u, float h, float r, Vec3 d, Vec3 c2, float h2, float r2, float& t,
                         Vec3& normal, SweepStart* start = nullptr);

}  // namespace cape::shapecast
