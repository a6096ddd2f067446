#pragma once
// What a vehicle that chases someone along a planned route offers its AI driver (a police car's
// controller implements it): the nodes of the route still to drive. The driver sounds the
// siren for the vehicle's whole life, takes each next node from this list (removing it), and
// waits only briefly before obstacles.
#include <vector>

#include "platform/core/Object.h"

namespace cape {

class Transform;

class PursuitRoute {
public:
  virtual ~PursuitRoute() = default;
  // The nodes not yet driven to; the AI driver removes each one it moves on to.
  virtual std::vector<Ref<Transform>>& routeNodes() = 0;
};

}  // namespace cape
