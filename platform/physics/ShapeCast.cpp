#include "platform/physics/ShapeCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cape::shapecast {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Slab test of the ray against the box; `axis` gets the slab the ray enters last (-1 when the
// origin lies inside every slab).
bool Slabs(Vec3 o, Vec3 d, Vec3 half, float& enter, int& axis) {
  enter = 0;
  float leave = 1;
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

// First entry of the ray into the sphere (origin outside it).
float RaySphere(Vec3 o, Vec3 d, Vec3 centre, float r) {
  const Vec3 m = o - centre;
  const float a = Dot(d, d), b = Dot(m, d), c = Dot(m, m) - r * r;
  if (a < 1e-24f || b > 0) return kInf;  // standing still, or moving away
  const float disc = b * b - a * c;
  if (disc < 0) return kInf;
  return std::max(0.0f, (-b - std::sqrt(disc)) / a);
}

// Point of the segment a..b closest to p, as the segment parameter in [0, 1].
float ClosestOnSegment(Vec3 p, Vec3 a, Vec3 ab) {
  const float len2 = Dot(ab, ab);
  if (len2 < 1e-24f) return 0;
  return std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// First entry of the ray into the capsule, origin outside it; kInf when it passes by.
float RayCapsuleEntry(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r) {
  const Vec3 ab = b - a;
  float best = std::min(RaySphere(o, d, a, r), RaySphere(o, d, b, r));
  const float len2 = Dot(ab, ab);
  if (len2 > 1e-24f) {
    // The side of the cylinder: the parts of o - a and d across the axis.
    const Vec3 ao = o - a;
    const Vec3 op = ao - ab * (Dot(ao, ab) / len2);
    const Vec3 dp = d - ab * (Dot(d, ab) / len2);
    const float qa = Dot(dp, dp), qb = Dot(op, dp), qc = Dot(op, op) - r * r;
    if (qa > 1e-24f && qb < 0) {
      const float disc = qb * qb - qa * qc;
      if (disc >= 0) {
        const float t = std::max(0.0f, (-qb - std::sqrt(disc)) / qa);
        const float s = Dot(ao + d * t, ab) / len2;
        if (s >= 0 && s <= 1) best = std::min(best, t);
      }
    }
  }
  return best;
}

Vec3 SafeNormal(Vec3 v, Vec3 fallback) {
  const float len2 = Dot(v, v);
  return len2 > 1e-24f ? v / std::sqrt(len2) : fallback;
}

// An entry of the ray into the capsule around a..b at `entry` (kInf for none), within the
// motion: its fraction and the normal there, away from the segment.
bool CapsuleHit(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float entry, float& t, Vec3& normal) {
  if (!(entry <= 1)) return false;
  t = entry;
  const Vec3 p = o + d * entry;
  normal = SafeNormal(p - (a + (b - a) * ClosestOnSegment(p, a, b - a)), -SafeNormal(d, Vec3(0, 1, 0)));
  return true;
}

// Start state of a caster at p that touches or overlaps a rounded shape, given the closest point
// q of the shape's core (box or segment) and a way out for a centre inside that core.
bool StartContact(Vec3 p, Vec3 q, Vec3 d, Vec3 insideOut, float& t, Vec3& normal, SweepStart* start) {
  const Vec3 v = p - q;
  const Vec3 n = SafeNormal(v, insideOut);
  if (Dot(d, n) < 0) {
    if (start) *start = SweepStart::Blocked;
    t = 0;
    normal = n;
    return true;
  }
  if (start) *start = SweepStart::Leaving;
  return false;
}

}  // namespace

bool RayBox(Vec3 o, Vec3 d, Vec3 half, float& t, Vec3& normal) {
  float enter;
  int axis;
  if (!Slabs(o, d, half, enter, axis) || axis < 0) return false;
  t = enter;
  normal = Vec3(0.0f);
  normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

bool RayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float& t, Vec3& normal) {
  const Vec3 ab = b - a;
  const Vec3 closest = a + ab * ClosestOnSegment(o, a, ab);
  const Vec3 off = o - closest;
  if (Dot(off, off) <= r * r) return false;
  return CapsuleHit(o, d, a, b, RayCapsuleEntry(o, d, a, b, r), t, normal);
}

bool CapsuleBoxSweep(Vec3 c, int axis, float h, float r, Vec3 d, Vec3 half, float& t, Vec3& normal,
                     SweepStart* start) {
  // The capsule's centre moving against the box grown by the half segment along the axis and
  // rounded by the radius.
  Vec3 e = half;
  e[axis] += h;
  const Vec3 q = glm::clamp(c, -e, e);
  const Vec3 off = c - q;
  if (Dot(off, off) < r * r) {
    // The way out of a centre inside the grown box: across the nearest face.
    int best = 0;
    float depth = kInf;
    for (int i = 0; i < 3; ++i) {
      const float di = e[i] - std::fabs(c[i]);
      if (di < depth) {
        depth = di;
        best = i;
      }
    }
    Vec3 out(0.0f);
    out[best] = c[best] < 0 ? -1.0f : 1.0f;
    return StartContact(c, q, d, out, t, normal, start);
  }
  if (start) *start = SweepStart::Clear;
  const Vec3 grown = e + Vec3(r);
  float enter;
  int face;
  if (!Slabs(c, d, grown, enter, face) || face < 0) return false;
  const Vec3 p = c + d * enter;
  int outside = 0;
  for (int i = 0; i < 3; ++i) outside += std::fabs(p[i]) > e[i];
  if (outside <= 1) {
    t = enter;
    normal = Vec3(0.0f);
    normal[face] = d[face] > 0 ? -1.0f : 1.0f;
    return true;
  }
  // Near an edge or a corner: the rounded part is the capsules along the box's edges there.
  const Vec3 corner(p.x < 0 ? -e.x : e.x, p.y < 0 ? -e.y : e.y, p.z < 0 ? -e.z : e.z);
  float first = kInf;
  Vec3 a0(0.0f), b0(0.0f);
  for (int k = 0; k < 3; ++k) {
    // The edge along axis k through the corner; at an edge region only the edge along the one
    // axis inside the box counts.
    if (outside == 2 && std::fabs(p[k]) > e[k]) continue;
    Vec3 a = corner, b = corner;
    a[k] = -e[k];
    b[k] = e[k];
    const float tk = RayCapsuleEntry(c, d, a, b, r);
    if (tk < first) {
      first = tk;
      a0 = a;
      b0 = b;
    }
  }
  return CapsuleHit(c, d, a0, b0, first, t, normal);
}

bool CapsuleCapsuleSweep(Vec3 c, Vec3 u, float h, float r, Vec3 d, Vec3 c2, float h2, float r2, float& t,
                         Vec3& normal, SweepStart* start) {
  // The caster's centre against the other's segment lengthened by h and rounded by r + r2.
  const float rr = r + r2;
  const Vec3 a = c2 - u * (h + h2), b = c2 + u * (h + h2);
  const Vec3 ab = b - a;
  const Vec3 q = a + ab * ClosestOnSegment(c, a, ab);
  const Vec3 off = c - q;
  if (Dot(off, off) < rr * rr) {
    const Vec3 across = SafeNormal(off, SafeNormal(c - c2, Vec3(1, 0, 0)));
    return StartContact(c, q, d, across, t, normal, start);
  }
  if (start) *start = SweepStart::Clear;
  return CapsuleHit(c, d, a, b, RayCapsuleEntry(c, d, a, b, rr), t, normal);
}

}  // namespace cape::shapecast
