#pragma once
// A place on a sidewalk where the traffic manager may bring a city person in, facing along the
// sidewalk. The city generator lines its blocks with them.
#include "platform/data/Reflection.h"

namespace cape {

class SidewalkPoint : public Component {
  CAPE_COMPONENT(SidewalkPoint)
public:
  ~SidewalkPoint() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace cape
