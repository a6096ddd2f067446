#pragma once
// The one seeded random source of the game: the same seed and the same input repeat a run.
// The mappings from raw numbers to ranges are our own, so results do not depend on the
// standard library's distributions.
#include <cstdint>
#include <random>

#include "platform/math/Math.h"

namespace cape {

class Random {
public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed) { gen_.seed(seed); }

  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int RangeExclusive(int minInclusive, int maxExclusive);
  // Integer in [minInclusive, maxInclusive].
  int RangeInclusive(int minInclusive, int maxInclusive);
  // Float in [min, max] (either order).
  float Range(float min, float max);
  // Float in [0, 1].
  float Value();
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();
  Vec2 InsideUnitCircle();

  // The current engine's source (a process-wide fallback when no engine exists).
  static Random& Current();

private:
  std::uint64_t Below(std::uint64_t bound);  // uniform in [0, bound), bound > 0
  std::mt19937_64 gen_;
};

}  // namespace cape
