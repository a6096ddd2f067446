#pragma once
// How the vehicle camera frames one vehicle: the chase view's distance behind and height above
// the vehicle, its pitch, and the extra fixed views (points on the vehicle, such as a bonnet or a
// cockpit view) that switching cycles through after the chase view.
#include <vector>

#include "platform/data/RecordCodec.h"
#include "platform/core/Transform.h"

namespace cape {

struct CameraViewSetting {
  std::vector<Ref<Transform>> cameraViews;  // fixed views, in switching order
  float distance = 6;   // metres behind the vehicle
  float height = 2;     // metres above it
  float Angle = 8;      // degrees the chase camera looks down

  static auto Fields() {
    return std::make_tuple(RecordField("cameraViews", &CameraViewSetting::cameraViews),
                           RecordField("distance", &CameraViewSetting::distance),
                           RecordField("height", &CameraViewSetting::height),
                           RecordField("Angle", &CameraViewSetting::Angle));
  }
};

template <> struct FieldCodec<CameraViewSetting> : RecordCodec<CameraViewSetting> {};

}  // namespace cape
