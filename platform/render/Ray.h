#pragma once
// A half-line in world space: an origin and a unit direction.
#include "platform/math/Math.h"

namespace cape {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace cape
