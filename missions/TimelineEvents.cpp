/*
 * Switches the manager's subtitles before it runs the start or end calls, so those calls can still
 * change them; with no manager or no subtitles object, only the calls run.
 */
#include "missions/TimelineEvents.h"

#include "missions/TimelineManager.h"

namespace cape {

CAPE_REGISTER(TimelineEvents) {
  b.field("SkipAble", &TimelineEvents::SkipAble);
  b.field("OnTimelineStart", &TimelineEvents::OnTimelineStart);
  b.field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd);
}

void TimelineEvents::OnEnable() {
  if (TimelineManager* m = TimelineManager::Instance())
    if (m->Subtitles) m->Subtitles->SetActive(true);
  OnTimelineStart.Invoke();
}

void TimelineEvents::OnDisable() {
  if (TimelineManager* m = TimelineManager::Instance())
    if (m->Subtitles) m->Subtitles->SetActive(false);
  OnTimelineEnd.Invoke();
}

}  // namespace cape
