/*
 * Holds the scene's one reachable cutscene manager and drives its timeline player. Callers come
 * through Instance, then start a timeline by index or jump near the end of the running one. Empty
 * references are skipped, so a scene may leave out the bars, the subtitles or the player.
 */
#include "missions/TimelineManager.h"

#include "missions/TimelineHandler.h"
#include "platform/core/Engine.h"

namespace cape {

Ref<TimelineManager> TimelineManager::_Instance;

CAPE_REGISTER(TimelineManager) {
  b.stateFn("_Instance", [](const TimelineManager&) { return TimelineManager::_Instance; });
  b.field("InitFromGameManager", &TimelineManager::InitFromGameManager);
  b.field("playableDirector", &TimelineManager::playableDirector);
  b.field("Custscens", &TimelineManager::Custscens);
  b.field("CurrentCutscene", &TimelineManager::CurrentCutscene);
  b.field("AllCutscenesAssets", &TimelineManager::AllCutscenesAssets);
  b.field("CinematicBars", &TimelineManager::CinematicBars);
  b.field("Subtitles", &TimelineManager::Subtitles);
  b.field("Player", &TimelineManager::Player);
  b.field("MainCamera", &TimelineManager::MainCamera);
  // The cast picks the overload that takes a number; the name alone would be ambiguous.
  b.op("PlayFromTimelines", static_cast<void (TimelineManager::*)(int)>(&TimelineManager::PlayFromTimelines));
  b.op("SkipCutscene", &TimelineManager::SkipCutscene);
  b.op("SetAllTimeLineAssets", &TimelineManager::SetAllTimeLineAssets);
  b.op("Init", &TimelineManager::Init);
  b.op("isTimeLine", &TimelineManager::isTimeLine);
  b.op("SkipButtonHadler", &TimelineManager::SkipButtonHadler);
}

TimelineManager* TimelineManager::Instance() {
  // The search runs again on each call while no manager is found, so the result may be null and
  // callers have to test it.
  if (!_Instance) _Instance = Engine::Current().FindObjectOfType<TimelineManager>();
  return _Instance.get();
}

void TimelineManager::Awake() {
  // A second manager in the scene leaves the first one registered.
  if (!_Instance) _Instance = this;
}

void TimelineManager::PlayFromTimelines(int index) {
  if (Custscens.empty() || !playableDirector) return;
  const int count = static_cast<int>(Custscens.size());
  // With 3 cutscenes, index 7 plays number 2, the last; a negative index plays nothing.
  if (index >= count) index = count - 1;
  if (index < 0) return;
  playableDirector->Play(Custscens[index]);
}

void TimelineManager::SkipCutscene() {
  if (playableDirector) playableDirector->set_time(playableDirector->duration() - 0.1);
  if (CinematicBars) CinematicBars->Play("CinematicBarsOut");
}

void TimelineManager::SetAllTimeLineAssets() {
  if (!AllCutscenesAssets) return;
  // Deactivating an object runs its OnDisable code, which may change the list of children, so the
  // loop walks a copy.
  std::vector<GameObject*> children;
  for (auto& c : AllCutscenesAssets->children()) children.push_back(c.get());
  for (GameObject* c : children) c->SetActive(false);
}

}  // namespace cape
