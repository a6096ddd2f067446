/*
 * Moves a value towards its target in discrete steps: strength 100, target 1, from rest at 0, 0.01
 * s gives velocity 1, value 0.01.
 */
#include "player/Spring.h"

#include <cmath>

namespace cape {

void Spring::Update(float deltaTime) {
  const float error = target - value;
  const float direction = error >= 0 ? 1.0f : -1.0f;
  const float force = strength * std::fabs(error);
  velocity += (force * direction - velocity * damper) * deltaTime;
  value += velocity * deltaTime;
}

void Spring::Reset() {
  velocity = 0;
  value = 0;
}

}  // namespace cape
