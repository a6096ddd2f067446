#pragma once
// The settings of one clip of an "emission" timeline track: the emitted colour of a material of
// the mesh renderer of the track's object while the clip plays.
#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

struct StandardMaterialEmissionBehaviour : TimelineClipData {
  int materialIndex = 0;  // which material of the renderer (renderers here carry one: index 0)
  Color color{0, 0, 0, 1};
  bool materialIndicesMatch = true;  // false: the clip leaves the material alone
};

}  // namespace cape
