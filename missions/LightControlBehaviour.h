#pragma once
// The settings of one clip of a "light" timeline track: the light of the track's object takes
// them while the clip plays and returns to its own between clips and after playback.
#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

struct LightControlBehaviour : TimelineClipData {
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float bounceIntensity = 1;  // kept for the data; the renderer draws no bounced light
  float range = 10;           // metres
};

}  // namespace cape
