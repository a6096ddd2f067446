#pragma once
// On an object that starts a cutscene: asks the manager for its cutscene, or plays its own
// timeline on a given player and makes the skip button skip that one.
#include "missions/Cutscene.h"
#include "platform/data/Reflection.h"
#include "platform/kit/timeline/PlayableDirector.h"
#include "platform/ui/Button.h"

namespace cape {

class TimelineController : public Component {
  CAPE_COMPONENT(TimelineController)
public:
  cape::Cutscene Cutscene = cape::Cutscene::Intro;  // the manager's cutscene that Play starts
  TimelineAssetRef OverideThisTimeline;
  Ref<Button> SkipButton;  // may be empty
  Ref<PlayableDirector> playableDirector;  // the player of the last PlayThisTimeline

  void Play();
  void PlayThisTimeline(PlayableDirector* playable);
  // Leaves 0.2 s of the timeline this controller started.
  void SkipCutscene();
};

}  // namespace cape
