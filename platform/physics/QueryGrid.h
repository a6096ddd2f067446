#pragma once
// The physics world's index for queries: every Bullet object of the world by its bounding box,
// in a uniform grid of square cells over the ground plane (x-z), hashed into a fixed table of
// buckets. A ray walks the cells it crosses, nearest first, and can stop once its closest hit
// lies before the next cell; a box query visits the cells under the box. Objects too large for
// the grid (a ground slab) sit in a list that every query visits.
//
// Bullet's broadphase tree serves contact finding; for the short rays and sweeps of the game
// (sensing, ground checks, moves) a walk of one or two cells is far cheaper than a descent of
// the tree, and the index is kept up to date per object (see Update) rather than per step.
// Visit order is deterministic: it depends on the order of updates, never on addresses.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace cape {

class QueryGrid {
public:
  static constexpr float kCellSize = 8.0f;   // metres
  static constexpr int kBuckets = 4096;      // power of two
  static constexpr int kMaxCells = 256;      // more cells than this: the always-visited list

  QueryGrid();

  // Every object of the world, at its broadphase bounds now; objects no longer in the world leave.
  void Refresh(const btCollisionWorld& world);
  // One object at its broadphase bounds now (returns false when it is not indexed yet).
  bool Update(const btCollisionObject& o);
  // The same when the object stays in the cells it is in (returns 1); leaves it as it is and
  // returns 0 when it would change cells (Update then), -1 when it is not indexed yet.
  int UpdateInPlace(const btCollisionObject& o);
  std::size_t size() const { return live_; }

  // Calls visit(object) once for each object whose bounds the segment from..to may cross, in
  // order of the cells along the segment. visit returns the fraction of the segment up to which
  // hits still matter (1 for all of it): cells beyond it are skipped.
  template <class Visit> void Ray(const btVector3& from, const btVector3& to, Visit&& visit);
  // Calls visit(object) once for each object whose bounds overlap the box.
  template <class Visit> void Box(const btVector3& lo, const btVector3& hi, Visit&& visit);

private:
  struct Entry {
    btCollisionObject* object = nullptr;
    btVector3 lo, hi;
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cell range; empty when big or free
    bool big = false;
    std::uint32_t stamp = 0;
  };
  static int Cell(float v);
  static int Bucket(int x, int z) { return static_cast<int>((static_cast<unsigned>(x) * 73856093u) ^
                                                            (static_cast<unsigned>(z) * 19349663u)) &
                                           (kBuckets - 1); }
  void Place(int slot, const btVector3& lo, const btVector3& hi);
  void Unplace(int slot);
  void Free(int slot);
  bool Visited(Entry& e) {
    if (e.stamp == stamp_) return true;
    e.stamp = stamp_;
    return false;
  }
  static bool SegmentMayCross(const Entry& e, const btVector3& from, const btVector3& delta, float tMax);

  std::vector<Entry> entries_;
  std::vector<int> free_;
  std::vector<std::vector<int>> buckets_;
  std::vector<int> big_;
  std::size_t live_ = 0;
  std::uint32_t stamp_ = 0;
  std::uint32_t refresh_ = 0;
  std::vector<std::uint32_t> seen_;
};

// ---- Template bodies ------------------------------------------------------------------------

template <class Visit> void QueryGrid::Ray(const btVector3& from, const btVector3& to, Visit&& visit) {
  if (++stamp_ == 0) {
    for (Entry& e : entries_) e.stamp = 0;
    stamp_ = 1;
  }
  const btVector3 delta = to - from;
  float tMax = 1;
  for (int slot : big_) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (Visited(e) || !SegmentMayCross(e, from, delta, tMax)) continue;
    tMax = std::min(tMax, visit(e.object));
  }
  // Walk the cells crossed by the segment's x-z shadow, nearest first.
  int cx = Cell(from.x()), cz = Cell(from.z());
  const int ex = Cell(to.x()), ez = Cell(to.z());
  const int sx = delta.x() > 0 ? 1 : -1, sz = delta.z() > 0 ? 1 : -1;
  const float inf = 1e30f;
  const float dx = std::fabs(delta.x()) > 1e-12f ? kCellSize / std::fabs(delta.x()) : inf;
  const float dz = std::fabs(delta.z()) > 1e-12f ? kCellSize / std::fabs(delta.z()) : inf;
  auto firstCross = [](float p, float d, int c) {
    if (std::fabs(d) <= 1e-12f) return 1e30f;
    const float edge = (d > 0 ? static_cast<float>(c + 1) : static_cast<float>(c)) * kCellSize;
    return (edge - p) / d;
  };
  float tx = firstCross(from.x(), delta.x(), cx), tz = firstCross(from.z(), delta.z(), cz);
  float tCell = 0;  // where the segment enters the current cell
  for (int guard = 0; guard < 1 << 20; ++guard) {
    if (tCell > tMax) return;
    for (int slot : buckets_[static_cast<std::size_t>(Bucket(cx, cz))]) {
      Entry& e = entries_[static_cast<std::size_t>(slot)];
      if (cx < e.x0 || cx > e.x1 || cz < e.z0 || cz > e.z1) continue;
      if (Visited(e) || !SegmentMayCross(e, from, delta, tMax)) continue;
      tMax = std::min(tMax, visit(e.object));
    }
    if (cx == ex && cz == ez) return;
    if (tx < tz) {
      tCell = tx;
      tx += dx;
      cx += sx;
    } else {
      tCell = tz;
      tz += dz;
      cz += sz;
    }
    if (tCell > 1) return;
  }
}

template <class Visit> void QueryGrid::Box(const btVector3& lo, const btVector3& hi, Visit&& visit) {
  if (++stamp_ == 0) {
    for (Entry& e : entries_) e.stamp = 0;
    stamp_ = 1;
  }
  auto overlaps = [&](const Entry& e) {
    return e.lo.x() <= hi.x() && e.hi.x() >= lo.x() && e.lo.y() <= hi.y() && e.hi.y() >= lo.y() &&
           e.lo.z() <= hi.z() && e.hi.z() >= lo.z();
  };
  for (int slot : big_) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (!Visited(e) && overlaps(e)) visit(e.object);
  }
  const int x0 = Cell(lo.x()), x1 = Cell(hi.x()), z0 = Cell(lo.z()), z1 = Cell(hi.z());
  if (static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > kBuckets) {
    for (Entry& e : entries_)
      if (e.object && !e.big && !Visited(e) && overlaps(e)) visit(e.object);
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z)
      for (int slot : buckets_[static_cast<std::size_t>(Bucket(x, z))]) {
        Entry& e = entries_[static_cast<std::size_t>(slot)];
        if (x < e.x0 || x > e.x1 || z < e.z0 || z > e.z1) continue;
        if (!Visited(e) && overlaps(e)) visit(e.object);
      }
}

}  // namespace cape
