#pragma once
// The settings of one clip of a "screenFader" timeline track: the colour the UI graphic of the
// track's object (a full-screen image) takes while the clip plays.
#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

struct ScreenFaderBehaviour : TimelineClipData {
  Color color{0, 0, 0, 1};
};

}  // namespace cape
