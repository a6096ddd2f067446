#pragma once
// Whole-number arithmetic that stops at the ends of the 32-bit range instead of wrapping: for
// coins, rewards and counters, where a wrapped value would turn a large balance negative.
#include <cstdint>
#include <limits>

namespace cape {

constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // b itself may be far outside the range; clamp it first so the sum cannot overflow 64 bits.
  const std::int64_t step = b < 2 * lo ? 2 * lo : (b > 2 * hi ? 2 * hi : b);
  const std::int64_t sum = static_cast<std::int64_t>(a) + step;
  return static_cast<std::int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}

}  // namespace cape
