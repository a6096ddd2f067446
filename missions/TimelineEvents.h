#pragma once
// On the root object of a cutscene's content, which the timeline activates and deactivates:
// shows the subtitles while it is active and runs the start and end calls.
#include "platform/data/CallbackList.h"
#include "platform/data/Reflection.h"

namespace cape {

class TimelineEvents : public Component {
  CAPE_COMPONENT(TimelineEvents)
public:
  bool SkipAble = false;  // kept for the scene data; nothing reads it
  CallbackList OnTimelineStart;
  CallbackList OnTimelineEnd;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace cape
