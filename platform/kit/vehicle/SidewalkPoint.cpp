/*
 * Lists each sidewalk point in a shared registry while it is enabled, so that spawning code can
 * find it there.
 */
#include "platform/kit/vehicle/SidewalkPoint.h"

#include "platform/core/ComponentRegistry.h"

namespace cape {

CAPE_REGISTER(SidewalkPoint) {}

SidewalkPoint::~SidewalkPoint() { ComponentRegistry<SidewalkPoint>::Leave(*this); }
void SidewalkPoint::OnEnable() { ComponentRegistry<SidewalkPoint>::Join(*this); }
void SidewalkPoint::OnDisable() { ComponentRegistry<SidewalkPoint>::Leave(*this); }

}  // namespace cape
