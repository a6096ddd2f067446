#pragma once
// Puts the player back on the nearest street when he has left the world: fallen below its floor
// or gone past its bounds (the outer face of the city's boundary wall). The world is the city
// that `city` builds; unset, the first city generator of the loaded scenes. Without a city there
// is nothing to recover to and the component does nothing. Checked every physics step.
#include "platform/data/Reflection.h"
#include "platform/kit/city/CityGenerator.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

class OutOfWorldRecovery : public Component {
  CAPE_COMPONENT(OutOfWorldRecovery)
public:
  Ref<CityGenerator> city;  // the world; empty: found at start
  float floorDepth = 10;    // metres below the city's ground that count as out of the world

  // Where a body at world point `p` is put back: on the centre line of the nearest street, at
  // ground level (the body's soles), in world space.
  Vec3 NearestStreetPoint(Vec3 p) const;
  // Whether a body at world point `p` has left the world.
  bool OutOfWorld(Vec3 p) const;
  int recoveries() const { return recoveryCount; }

  void Start() override;
  void FixedUpdate() override;

private:
  Ref<Rigidbody> rb;
  int recoveryCount = 0;  // times the player was put back since the scene started
};

}  // namespace cape
