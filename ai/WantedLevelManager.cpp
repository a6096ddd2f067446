/*
 * Raises a wanted level as kills are reported, lowers it again when time passes without one, and
 * keeps police coming while it stands. UpdateWantedLevel counts kills and starts
 * GenerationSequence on a rise; Update runs the cool-down and takes levels away. Both go through
 * currentWantedLevel, which the coroutine reads again after its waits, so a running sequence
 * follows changes made elsewhere. The two police counts grow when police are created and shrink
 * through PoliceCleared, and the gap between them and the level's table entry decides whether more
 * are made. The stars and music are derived from the level and refreshed in Update, so code that
 * sets the level directly needs no further call.
 */
#include "platform/math/Saturating.h"
#include "ai/WantedLevelManager.h"

#include <string>

#include "ai/AIBehaviour.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveManager.h"
#include "platform/audio/MusicCrossfade.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "shell/PlayerPrefsManager.h"
#include "ui/GameplayUIHandler.h"
#include "vehicles/DriveVehicle.h"

namespace cape {

namespace {

// Seconds a finished generation run waits before the next run starts.
constexpr float kGenerationCycleSeconds = 10;
// An officer appears this far behind the player, against the camera's view, and this high up.
constexpr float kOfficerBehind = 20;
constexpr float kOfficerAbove = 5;

// The list must not be empty, since there would be no index to draw; both callers test that first.
// The upper bound is excluded, so three templates give index 0, 1 or 2. The result refers into the
// list itself and lasts only as long as that vector is left unchanged.
template <class T> const TemplateRef& PickOne(const std::vector<T>& list) {
  return list[static_cast<std::size_t>(Random::Current().RangeExclusive(0, static_cast<int>(list.size())))];
}

// The scene data must give every level up to the top an entry, and templates to every kind of
// police some level asks for.
void CheckTable(const WantedLevelManager& m, ReadContext& ctx) {
  // More entries than maxWantedLevel are accepted, because only a shortage would leave a reachable
  // level without data.
  if (static_cast<int>(m.wantedLevelData.size()) < m.maxWantedLevel) {
    ReadContext::Scope s(ctx, "wantedLevelData");
    ctx.Fail("maxWantedLevel is " + std::to_string(m.maxWantedLevel) + ", so the table needs " +
             std::to_string(m.maxWantedLevel) + " entries, found " + std::to_string(m.wantedLevelData.size()));
  }
  // Every entry is examined, including those above maxWantedLevel.
  for (std::size_t i = 0; i < m.wantedLevelData.size(); ++i) {
    const WantedLevelData& e = m.wantedLevelData[i];
    if (e.numberOfCopNpcs > 0 && m.copNpc.empty()) {
      ReadContext::Scope s(ctx, "copNpc");
      ctx.Fail("wantedLevelData/" + std::to_string(i) + " brings officers, but there is no officer template");
    }
    if (e.numberOfCopVehicles > 0 && m.copVehicles.empty()) {
      ReadContext::Scope s(ctx, "copVehicles");
      ctx.Fail("wantedLevelData/" + std::to_string(i) + " brings police cars, but there is no police car template");
    }
  }
  auto checkAll = [&](const std::vector<TemplateRef>& list, const char* key) {
    ReadContext::Scope s(ctx, key);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i]) {
        ReadContext::Scope si(ctx, i);
        ctx.Fail("a police template may not be empty");
      }
  };
  checkAll(m.copNpc, "copNpc");
  checkAll(m.copVehicles, "copVehicles");
  if (m.currentWantedLevel < 0 || m.currentWantedLevel > m.maxWantedLevel) {
    ReadContext::Scope s(ctx, "currentWantedLevel");
    ctx.Fail("must lie between 0 and maxWantedLevel (" + std::to_string(m.maxWantedLevel) + "), found " +
             std::to_string(m.currentWantedLevel));
  }
}

}  // namespace

// The op names are the strings a scene's callback lists call, such as "check_level_4" in
// OnLevelReached, so renaming one here means changing the scene data too.
CAPE_REGISTER(WantedLevelManager) {
  using W = WantedLevelManager;
  b.field("current_level_index", &W::current_level_index);
  b.field("my_level_manager", &W::my_level_manager);
  b.field("my_level", &W::my_level);
  b.field("wantedLevelData", &W::wantedLevelData);
  b.field("maxWantedLevel", &W::maxWantedLevel);
  b.field("maxCopVehiclesInScene", &W::maxCopVehiclesInScene);
  b.field("maxCopNpcsInScene", &W::maxCopNpcsInScene);
  b.field("copGenerationWaitTime", &W::copGenerationWaitTime);
  b.field("copVehicles", &W::copVehicles);
  b.field("copNpc", &W::copNpc);
  b.field("currentNumberOfCopVehiclesInScene", &W::currentNumberOfCopVehiclesInScene);
  b.field("currentNumberOfCopNpcsInScene", &W::currentNumberOfCopNpcsInScene);
  b.field("currentWantedLevel", &W::currentWantedLevel);
  b.field("is_cool_down", &W::is_cool_down);
  b.field("music", &W::music);
  b.state("currentKillCount", &W::currentKillCount);
  b.state("coolDownTimer", &W::coolDownTimer);
  b.state("counter", &W::counter);
  b.state("playerTransform", &W::playerTransform);
  b.state("cameraTransform", &W::cameraTransform);
  b.state("ui", &W::ui);
  b.op("UpdateWantedLevel", &W::UpdateWantedLevel);
  b.op("check_level_4", &W::check_level_4);
  b.op("check_cool_down", &W::check_cool_down);
  b.check(&CheckTable);
}

// Level 1 is index 0. With three entries, levels 0 and 4 both give nullptr, which callers use to
// mean "no data for this level".
const WantedLevelData* WantedLevelManager::Entry(int level) const {
  if (level < 1 || level > static_cast<int>(wantedLevelData.size())) return nullptr;
  return &wantedLevelData[static_cast<std::size_t>(level - 1)];
}

void WantedLevelManager::Start() {
  // Without a preferences manager the index given by the scene data stays in force.
  if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance())
    current_level_index = prefs->GetPrefs(prefs->currentLevelPrefName);
  if (Camera* main = Camera::main()) cameraTransform = &main->transform();
  ui = GameplayUIHandler::Instance();
  FollowMusic();
}

void WantedLevelManager::UpdateWantedLevel() {
  if (currentWantedLevel >= maxWantedLevel) return;  // at the top kills change nothing
  const WantedLevelData* next = Entry(currentWantedLevel + 1);
  if (!next) return;
  // If 3 kills are required, the first two stop at the second test with counts 1 and 2, and the
  // third reaches 3 and goes on to raise the level. A requirement of 0 skips the counting, and the
  // next kill raises the level at once.
  if (currentKillCount < next->killsRequiredToGainThisLevel) {
    ++currentKillCount;
    // A kill while wanted restarts the current level's cool-down.
    if (const WantedLevelData* now = Entry(currentWantedLevel)) coolDownTimer = static_cast<float>(now->coolDownTime);
    counter = 0;
  }
  if (currentKillCount < next->killsRequiredToGainThisLevel) return;
  ++currentWantedLevel;
  ShowStars();
  currentKillCount = 0;
  StartCoroutine(GenerationSequence());
  coolDownTimer = static_cast<float>(next->coolDownTime);
  FollowMusic();
  // The callbacks come last because a hook such as check_level_4 reads currentWantedLevel and must
  // find the raised value.
  next->OnLevelReached.Invoke();
}

void WantedLevelManager::Update() {
  if (!playerTransform)
    if (GameObject* player = Engine::Current().FindWithTag("Player")) playerTransform = &player->transform();
  FollowMusic();  // the mission end resets the level from outside
  ShowStars();    // and the stars follow the level, whoever set it
  if (currentWantedLevel < 0) return;
  if (coolDownTimer > counter) counter += Time::deltaTime();
  if (counter < coolDownTimer) return;
  counter = 0;
  if (currentWantedLevel < 1) return;
  // The entry is fetched before the decrement, so that OnLevelDropped fires for the level being
  // left and not for the one below it.
  const WantedLevelData* leaving = Entry(currentWantedLevel);
  if (leaving) coolDownTimer = static_cast<float>(leaving->coolDownTime);
  --currentWantedLevel;
  ShowStars();
  FollowMusic();
  if (leaving) leaving->OnLevelDropped.Invoke();
}

void WantedLevelManager::ShowStars() const {
  if (GameplayUIHandler* hud = ui.get()) hud->UpdateWantedLevelStars(currentWantedLevel);
}

// Only the change between wanted and not wanted matters: going from level 1 to 4 keeps the value 1
// and makes no call. musicLevel_ starts at -1, which matches neither value, so the first call
// always gets past the comparison.
void WantedLevelManager::FollowMusic() {
  const int wanted = currentWantedLevel > 0 ? 1 : 0;
  if (wanted == musicLevel_) return;
  musicLevel_ = wanted;
  if (MusicCrossfade* m = music.get()) m->SetTension(static_cast<float>(wanted));
}

Routine WantedLevelManager::GenerationSequence() {
  for (;;) {
    // Officers: the cap is tested once, when the run begins; the level's number is read anew
    // after every creation, so it follows the level as it rises and falls.
    if (currentNumberOfCopNpcsInScene < maxCopNpcsInScene && currentWantedLevel != 0) {
      // As the cap is not tested again here, a run that begins with 4 officers under a cap of 5
      // still goes up to 8 if the level asks for 8. When GenerateNPC creates nothing the count
      // stays as it was, and the loop tries again after the same wait.
      for (const WantedLevelData* e = Entry(currentWantedLevel); e && currentNumberOfCopNpcsInScene < e->numberOfCopNpcs;
           e = Entry(currentWantedLevel)) {
        GenerateNPC();
        co_await WaitForSeconds(copGenerationWaitTime);
        if (currentWantedLevel == 0) co_return;
      }
    }
    // Cars are considered only once the officer loop has ended, so officers on foot come first in
    // each run.
    if (currentNumberOfCopVehiclesInScene < maxCopVehiclesInScene && currentWantedLevel != 0) {
      for (const WantedLevelData* e = Entry(currentWantedLevel);
           e && currentNumberOfCopVehiclesInScene < e->numberOfCopVehicles; e = Entry(currentWantedLevel)) {
        GenerateVehicle();
        co_await WaitForSeconds(copGenerationWaitTime);
        if (currentWantedLevel == 0) co_return;
      }
    }
    co_await WaitForSeconds(kGenerationCycleSeconds);
  }
}

void WantedLevelManager::GenerateNPC() {
  // Without a player there is nowhere to send the officer: nothing is created or counted.
  const Transform* player = playerTransform.get();
  if (copNpc.empty() || !player) return;
  const Transform* view = cameraTransform.get();
  // Despite its name this is the forward direction; subtracting it below puts the officer behind.
  // The vector keeps the camera's pitch: a level view along +z gives an offset of (0, 5, -20) from
  // the player, while a view tilted 30 degrees down raises the officer by 10 more.
  const Vec3 back = view ? view->forward() : player->forward();
  GameObject* officer = Instantiate(PickOne(copNpc), player->position() - kOfficerBehind * back + kOfficerAbove * Vec3(0, 1, 0),
                                    Quat(1, 0, 0, 0));
  if (!officer) return;
  // An aggressive officer attacks at once.
  if (AIBehaviour* behaviour = officer->GetComponent<AIBehaviour>()) behaviour->agentCurrentState = AgentState::Insane;
  if (DriveVehicle* drive = officer->GetComponent<DriveVehicle>()) drive->set_enabled(false);
  // Counted only after the creation succeeded, so a failed one does not use up a place.
  currentNumberOfCopNpcsInScene = SaturatingAdd(currentNumberOfCopNpcsInScene, 1);
}

void WantedLevelManager::GenerateVehicle() {
  if (copVehicles.empty()) return;
  if (!Instantiate(PickOne(copVehicles))) return;
  currentNumberOfCopVehiclesInScene = SaturatingAdd(currentNumberOfCopVehiclesInScene, 1);
  // With a level asking for 2 officers and 1 car, a full run from zero ends with an officer count
  // of 3, so one officer can be lost before another is sent on foot.
  currentNumberOfCopNpcsInScene = SaturatingAdd(currentNumberOfCopNpcsInScene, 1);  // its driver is an officer too
}

// Takes back what the two Generate methods added. A car cleared together with its driver needs
// both flags, matching the two increments in GenerateVehicle.
void WantedLevelManager::PoliceCleared(bool officer, bool vehicle) {
  if (officer) currentNumberOfCopNpcsInScene = SaturatingAdd(currentNumberOfCopNpcsInScene, -1);
  if (vehicle) currentNumberOfCopVehiclesInScene = SaturatingAdd(currentNumberOfCopVehiclesInScene, -1);
}

// Levels above 4 pass as well. The freeze and the flag do not depend on the objective being found.
void WantedLevelManager::check_level_4() {
  if (currentWantedLevel < 4 || current_level_index != 4) return;
  if (My_Level* level = my_level.get(); level && level->objectives.size() > 1)
    if (GameObject* objective = level->objectives[1].get()) {
      // Off and on again: the objective starts afresh and announces itself.
      objective->SetActive(false);
      objective->SetActive(true);
    }
  Time::setTimeScale(0);
  is_cool_down = true;
}

// Has no effect until check_level_4 has set is_cool_down. The objective at index 1 is the same one
// that method restarted.
void WantedLevelManager::check_cool_down() {
  if (!is_cool_down || current_level_index != 4) return;
  if (My_Level* level = my_level.get(); level && level->objectives.size() > 1)
    if (GameObject* objective = level->objectives[1].get())
      if (ObjectiveManager* om = objective->GetComponent<ObjectiveManager>()) om->ObjectiveCompleted();
}

}  // namespace cape
