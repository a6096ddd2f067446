#pragma once
// One rotor of a Rotator: the rotor's transform and its spin axis and sense in its own space.
#include "platform/core/Transform.h"
#include "platform/data/RecordCodec.h"

namespace cape {

struct FanSettings {
  Ref<Transform> fan;
  Vec3 rotationDirection{0, 1, 0};

  static auto Fields() {
    return std::make_tuple(RecordField("fan", &FanSettings::fan),
                           RecordField("rotationDirection", &FanSettings::rotationDirection));
  }
};

template <> struct FieldCodec<FanSettings> : RecordCodec<FanSettings> {};

}  // namespace cape
