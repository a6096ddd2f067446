#pragma once
// The settings of one clip of a "timeDilation" timeline track: the game's time scale while the
// clip plays (slow motion below 1). The track needs a target object but does not change it.
#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

struct TimeDilationBehaviour : TimelineClipData {
  float timeScale = 1;
};

}  // namespace cape
