/*
 * Registers the two lane links of a way point as fields.
 */
#include "platform/kit/vehicle/WayPoint.h"

namespace cape {

CAPE_REGISTER(WayPoint) {
  b.field("previousNode", &WayPoint::previousNode);
  b.field("nextNode", &WayPoint::nextNode);
}

}  // namespace cape
