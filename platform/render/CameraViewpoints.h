#pragma once
// Fixed places to look from, for showcases and pictures: Show(i) puts this object (a camera)
// at viewpoint i, sets the scene's time of day for it, and can set off an effect in view.
// The lists run in parallel; a missing entry keeps what is there (time of day 0, no effect).
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class CameraViewpoints : public Component {
  CAPE_COMPONENT(CameraViewpoints)
public:
  std::vector<Vec3> positions;   // world, metres
  std::vector<Vec3> angles;      // world euler angles, degrees
  std::vector<int> timesOfDay;   // RenderSettings::timeOfDay for each viewpoint
  TemplateRef effect;            // spawned at effectPosition when viewpoint effectViewpoint is shown
  int effectViewpoint = -1;
  Vec3 effectPosition{0, 0, 0};
  int startViewpoint = 0;        // shown at Start (-1: none)
  int quality = -1;              // the graphics quality preset to draw with (-1: as set)

  void Start() override;
  void Show(int index);

private:
  int shown_ = -1;
};

}  // namespace cape
