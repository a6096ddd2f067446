/*
 * Saves a lane node's links and keeps the node registered while enabled; the destructor also
 * leaves, so no destroyed node stays listed.
 */
#include "platform/kit/vehicle/WayPoint.h"

#include "platform/core/ComponentRegistry.h"

namespace cape {

CAPE_REGISTER(WayPoint) {
  b.field("previousNode", &WayPoint::previousNode);
  b.field("nextNode", &WayPoint::nextNode);
}

WayPoint::~WayPoint() { ComponentRegistry<WayPoint>::Leave(*this); }
void WayPoint::OnEnable() { ComponentRegistry<WayPoint>::Join(*this); }
void WayPoint::OnDisable() { ComponentRegistry<WayPoint>::Leave(*this); }

}  // namespace cape
