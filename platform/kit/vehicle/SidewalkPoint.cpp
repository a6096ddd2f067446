/*
 * Registers a marker component without fields; its transform gives the place.
 */
#include "platform/kit/vehicle/SidewalkPoint.h"

namespace cape {

CAPE_REGISTER(SidewalkPoint) {}

}  // namespace cape
