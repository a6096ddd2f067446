#pragma once
// Room for the player's capsule: whether it would fit at a pose without overlapping anything
// solid. The moves check it before they put the body somewhere or change its shape (leaving a
// wall, lying down to glide), so that the body never ends inside a collider, where the physics
// step would push it out on whichever side is nearer, through a wall if need be.
#include "platform/math/Math.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"

namespace cape {

class CapsuleRoom {
public:
  // True when `cap`, lying along local axis `direction` (0 X, 1 Y, 2 Z) centred at local
  // `center`, on a body at `position` turned by `rotation`, overlaps nothing of `solids` (the
  // layer of the capsule's own object aside). Touching counts as room: the capsule is shrunk by
  // kContactSlack first.
  static bool Free(const CapsuleCollider& cap, Vec3 position, Quat rotation, Vec3 center, int direction,
                   LayerMask solids);

  // Metres taken off the radius, so a capsule resting against a wall still has room.
  static constexpr float kContactSlack = 0.02f;
};

}  // namespace cape
