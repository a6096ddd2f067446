#include "platform/kit/vehicle/TrafficManager.h"

#include "platform/core/Engine.h"
#include "platform/kit/vehicle/VehicleCamera.h"

namespace cape {

Ref<TrafficManager> TrafficManager::instance_;

CAPE_REGISTER(TrafficManager) {
  b.field("playerCamera", &TrafficManager::playerCamera);
  b.field("vehicleCamera", &TrafficManager::vehicleCamera);
}

TrafficManager* TrafficManager::Instance() { return FindInstance(instance_); }

}  // namespace cape
