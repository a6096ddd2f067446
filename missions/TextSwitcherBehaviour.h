#pragma once
// The settings of one clip of a "textSwitcher" timeline track: what the text label of the
// track's object shows while the clip plays (subtitles, titles).
#include <string>

#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

struct TextSwitcherBehaviour : TimelineClipData {
  Color color{1, 1, 1, 1};
  int fontSize = 14;  // points (canvas units)
  std::string text;
};

}  // namespace cape
