#pragma once
// The cutscenes of a scene: the timeline player that plays them, the list of cutscene
// timelines, the cinematic bars and the subtitles. Reached through Instance().
#include <vector>

#include "missions/Cutscene.h"
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/kit/timeline/PlayableDirector.h"

namespace cape {

class TimelineHandler;

class TimelineManager : public Component {
  CAPE_COMPONENT(TimelineManager)
public:
  // The registered manager; when empty or destroyed, the first active one of the loaded scenes.
  static TimelineManager* Instance();

  bool InitFromGameManager = true;  // kept for the scene data; nothing reads it
  Ref<PlayableDirector> playableDirector;
  std::vector<TimelineAssetRef> Custscens;  // indexed by Cutscene or by number
  Cutscene CurrentCutscene = Cutscene::Intro;  // kept for the scene data; nothing reads it
  Ref<GameObject> AllCutscenesAssets;  // parent of every cutscene's content
  Ref<Animator> CinematicBars;  // the letterbox bars; state "CinematicBarsOut" takes them away
  Ref<GameObject> Subtitles;    // shown while a cutscene root is active
  Ref<TimelineHandler> Player;  // kept for the scene data; nothing reads it
  Ref<GameObject> MainCamera;   // kept for the scene data; nothing reads it

  void Awake() override;

  // Plays cutscene `index` from its start (the last one for an index past the end).
  void PlayFromTimelines(int index);
  void PlayFromTimelines(Cutscene cutscene) { PlayFromTimelines(static_cast<int>(cutscene)); }
  // Leaves 0.1 s of the running cutscene and takes the bars out.
  void SkipCutscene();
  void SetAllTimeLineAssets();
  void Init() {}
  void isTimeLine(bool) {}
  void SkipButtonHadler(bool) {}

private:
  static Ref<TimelineManager> _Instance;
};

}  // namespace cape
