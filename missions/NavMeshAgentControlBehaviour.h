#pragma once
// The settings of one clip of a "navAgent" timeline track: when the clip begins, the
// navigation agent of the track's object sets out for the destination object (an object path
// of the scene the timeline plays in, found when the clip begins) and walks on by itself.
#include <string>

#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

struct NavMeshAgentControlBehaviour : TimelineClipData {
  std::string destination;      // object path, e.g. "/Cutscenes/Intro/Mark"
  bool destinationSet = false;  // the clip sent its agent off; false again whenever playback starts
};

}  // namespace cape
