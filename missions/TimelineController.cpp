/*
 * Starts cutscenes in one of two ways: Play hands an index to the scene's manager, while
 * PlayThisTimeline runs its own asset on the given player. The second way remembers that player,
 * because SkipCutscene, called from the button, has no other way to find it.
 */
#include "missions/TimelineController.h"

#include "missions/TimelineManager.h"
#include "platform/core/Log.h"

namespace cape {

CAPE_REGISTER(TimelineController) {
  b.field("Cutscene", &TimelineController::Cutscene);
  b.field("OverideThisTimeline", &TimelineController::OverideThisTimeline);
  b.field("SkipButton", &TimelineController::SkipButton);
  b.field("playableDirector", &TimelineController::playableDirector);
  b.op("Play", &TimelineController::Play);
  b.op("PlayThisTimeline", &TimelineController::PlayThisTimeline);
  b.op("SkipCutscene", &TimelineController::SkipCutscene);
}

void TimelineController::Play() {
  if (TimelineManager* m = TimelineManager::Instance()) m->PlayFromTimelines(Cutscene);
}

void TimelineController::PlayThisTimeline(PlayableDirector* playable) {
  if (!playable) return;
  playable->Play(OverideThisTimeline);
  playableDirector = playable;
  if (!SkipButton) {
    Log::Error("NoSkipButtton");
    return;
  }
  // Emptied before the new listener goes in, or each replay would add one more skip call to the
  // button.
  SkipButton->onClick.calls.clear();
  SkipButton->onClick.RemoveAllListeners();
  // The button may outlive this controller, so the listener tests the reference at the click.
  Ref<TimelineController> self(this);
  SkipButton->onClick.AddListener([self] {
    if (self) self->SkipCutscene();
  });
}

void TimelineController::SkipCutscene() {
  if (playableDirector) playableDirector->set_time(playableDirector->duration() - 0.2);
}

}  // namespace cape
