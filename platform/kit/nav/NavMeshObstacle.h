#pragma once
// Something the navigation agents walk around: an upright cylinder (or the circle round a box)
// on the ground plane at the object's place. Agents see every enabled obstacle on an active
// object; a character that sits in a vehicle switches its own off.
#include <vector>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class NavMeshObstacle : public Component {
  CAPE_COMPONENT(NavMeshObstacle)
public:
  enum Shape { Capsule = 0, Box = 1 };

  IntIn<Capsule, Box> shape{Capsule};
  Vec3 center{0.0f};            // object-local offset of the shape, metres
  NonNegativeFloat radius{0.5f};  // metres, for the capsule
  NonNegativeVec3 size{Vec3(1.0f)};  // metres, for the box (object scale applies)
  bool carving = false;          // kept for the data: the agents steer round, nothing is cut

  // The shape's centre on the ground plane (world) and the radius of the circle agents keep out of.
  Vec3 WorldCenter() const;
  float FootprintRadius() const;

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled obstacle on an active object, of every loaded engine.
  static const std::vector<NavMeshObstacle*>& All();
};

}  // namespace cape
