/*
 * Files the bounds of a Bullet world's collision objects in a hashed grid over x and z, with
 * height left out of the cells. Refresh gives a slot to each object that has a broadphase handle
 * and frees the slots of those gone; Update and UpdateInPlace then follow single objects that
 * already have one. Bounds spanning too many cells go into one shared list instead of the buckets.
 * The slot travels in the object's user index 3, so other code must leave that alone.
 */
#include "platform/physics/QueryGrid.h"

#include <algorithm>
#include <cmath>

namespace cape {

QueryGrid::QueryGrid() : buckets_(kBuckets) {}

int QueryGrid::Cell(float v) {
  // NaN fails the first negated comparison and lands on -100000000; casting it to int would be
  // undefined.
  const float c = std::floor(v / kCellSize);
  // Far-away or non-finite bounds fold onto a clamped cell; the bounds test still decides.
  if (!(c > -1e8f)) return -100000000;
  if (!(c < 1e8f)) return 100000000;
  return static_cast<int>(c);
}

// Narrows, axis by axis, the range of t where from + t * delta is inside the box. From 0 with
// delta 10, a box from 2 to 4 gives 0.2 to 0.4, so a tMax of 0.1 rejects it.
bool QueryGrid::SegmentMayCross(const Entry& e, const btVector3& from, const btVector3& delta, float tMax) {
  float enter = 0, leave = tMax;
  for (int i = 0; i < 3; ++i) {
    const float d = delta[i];
    if (std::fabs(d) < 1e-12f) {
      if (from[i] < e.lo[i] || from[i] > e.hi[i]) return false;
      continue;
    }
    const float inv = 1.0f / d;
    float t0 = (e.lo[i] - from[i]) * inv, t1 = (e.hi[i] - from[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

void QueryGrid::Place(int slot, const btVector3& lo, const btVector3& hi) {
  Entry& e = entries_[static_cast<std::size_t>(slot)];
  e.lo = lo;
  e.hi = hi;
  const int x0 = Cell(lo.x()), x1 = Cell(hi.x()), z0 = Cell(lo.z()), z1 = Cell(hi.z());
  const bool big = static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCells;
  if (big && e.big) return;
  // The new bounds are already stored, so moving within the same cells needs no list work.
  if (!big && !e.big && x0 == e.x0 && x1 == e.x1 && z0 == e.z0 && z1 == e.z1) return;
  Unplace(slot);
  if (big) {
    e.big = true;
    big_.push_back(slot);
    return;
  }
  e.x0 = x0;
  e.x1 = x1;
  e.z0 = z0;
  e.z1 = z1;
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) buckets_[static_cast<std::size_t>(Bucket(x, z))].push_back(slot);
}

void QueryGrid::Unplace(int slot) {
  Entry& e = entries_[static_cast<std::size_t>(slot)];
  if (e.big) {
    big_.erase(std::find(big_.begin(), big_.end(), slot));
    e.big = false;
    return;
  }
  // Cells can share a bucket, which then holds the slot twice; one removal per cell matches
  // Place's one push per cell.
  for (int x = e.x0; x <= e.x1; ++x)
    for (int z = e.z0; z <= e.z1; ++z) {
      auto& b = buckets_[static_cast<std::size_t>(Bucket(x, z))];
      auto it = std::find(b.begin(), b.end(), slot);
      if (it != b.end()) b.erase(it);  // keeps the order of the others
    }
  // An empty range makes a repeated Unplace do nothing.
  e.x0 = e.z0 = 0;
  e.x1 = e.z1 = -1;
}

void QueryGrid::Free(int slot) {
  Unplace(slot);
  entries_[static_cast<std::size_t>(slot)].object = nullptr;
  free_.push_back(slot);
  --live_;
}

bool QueryGrid::Update(const btCollisionObject& o) {
  const int slot = o.getUserIndex3() - 1;
  if (slot < 0 || slot >= static_cast<int>(entries_.size()) || entries_[static_cast<std::size_t>(slot)].object != &o)
    return false;
  const btBroadphaseProxy* h = o.getBroadphaseHandle();
  if (!h) return false;
  Place(slot, h->m_aabbMin, h->m_aabbMax);
  return true;
}

// Returns 1 when the bounds were stored, 0 when the cells would change (nothing is written) and -1
// without a valid slot or handle. The bucket lists stay untouched.
int QueryGrid::UpdateInPlace(const btCollisionObject& o) {
  const int slot = o.getUserIndex3() - 1;
  if (slot < 0 || slot >= static_cast<int>(entries_.size()) || entries_[static_cast<std::size_t>(slot)].object != &o)
    return -1;
  const btBroadphaseProxy* h = o.getBroadphaseHandle();
  if (!h) return -1;
  Entry& e = entries_[static_cast<std::size_t>(slot)];
  const btVector3 &lo = h->m_aabbMin, &hi = h->m_aabbMax;
  const int x0 = Cell(lo.x()), x1 = Cell(hi.x()), z0 = Cell(lo.z()), z1 = Cell(hi.z());
  const bool big = static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCells;
  if (big != e.big || (!big && (x0 != e.x0 || x1 != e.x1 || z0 != e.z0 || z1 != e.z1))) return 0;
  e.lo = lo;
  e.hi = hi;
  return 1;
}

void QueryGrid::Refresh(const btCollisionWorld& world) {
  ++refresh_;
  seen_.resize(entries_.size(), 0);
  const btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* o = objects[i];
    const btBroadphaseProxy* h = o->getBroadphaseHandle();
    if (!h) continue;
    int slot = o->getUserIndex3() - 1;
    if (slot < 0 || slot >= static_cast<int>(entries_.size()) || entries_[static_cast<std::size_t>(slot)].object != o) {
      if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
      } else {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
        seen_.push_back(0);
      }
      entries_[static_cast<std::size_t>(slot)] = Entry{};
      entries_[static_cast<std::size_t>(slot)].object = o;
      o->setUserIndex3(slot + 1);
      ++live_;
    }
    seen_[static_cast<std::size_t>(slot)] = refresh_;
    Place(slot, h->m_aabbMin, h->m_aabbMax);
  }
  // Slots not stamped in this pass belong to objects that left the world or lost their handle. The
  // old pointer is not dereferenced, as its object may be gone.
  for (std::size_t s = 0; s < entries_.size(); ++s)
    if (entries_[s].object && seen_[s] != refresh_) Free(static_cast<int>(s));
}

}  // namespace cape
