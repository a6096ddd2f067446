// Cutscenes: playing from the list, the two skips, the cutscene root's subtitles and calls, and
// handing the player's animator to the timeline and back.
#include <gtest/gtest.h>

#include "missions/TimelineController.h"
#include "missions/TimelineEvents.h"
#include "missions/TimelineHandler.h"
#include "missions/TimelineManager.h"
#include "platform/kit/nav/NavMeshAgent.h"
#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

// Builds a timeline with a single activation clip from 0 to `seconds` on the object at `root`. It
// gives no "duration" key, so the length follows from the clip's end: Cut(4) yields a timeline 4
// seconds long. The path is pasted into the JSON text unescaped, so `root` must hold no quotes or
// backslashes.
TimelineAssetRef Cut(float seconds, const std::string& root = "/Cutscenes/Intro") {
  return {TimelineAsset::FromJson(Json::parse(R"({"tracks": [{"type": "activation", "target": ")" + root +
                                                  R"(", "clips": [{"start": 0, "end": )" + std::to_string(seconds) + "}]}]}"),
                                  "timelines/Cut.json")};
}

// Counts log lines, not occurrences: a line that holds the text twice still adds 1. The match is
// by substring and case-sensitive, so the text passed in must be spelled just as the log has it.
int CountLines(const std::string& text) {
  int n = 0;
  for (auto& l : Log::Current().lines()) n += l.find(text) != std::string::npos;
  return n;
}

// Members are initialised in declaration order, so `world` has to stay first and each object has
// to come before the components and children built on it. The listeners capture `this`, so a rig
// must stay where it was built and not be copied or moved.
struct CutsceneRig {
  // One Step is 0.05 s here. The step counts in the tests depend on it: Step(10) is half a second
  // of cutscene.
  SceneTestContext world{0.05f};
  GameObject* managerObject = world.Spawn("Timelines");
  TimelineManager* manager = world.Add<TimelineManager>(managerObject);
  PlayableDirector* director = world.Add<PlayableDirector>(managerObject);
  GameObject* cutscenes = world.Spawn("Cutscenes");
  GameObject* intro = world.Spawn("Intro", cutscenes);
  GameObject* outro = world.Spawn("Outro", cutscenes);
  TimelineEvents* events = nullptr;
  GameObject* subtitles = world.Spawn("Subtitles");
  Animator* bars = world.Add<Animator>(world.Spawn("Bars"));
  int starts = 0, ends = 0;
  CutsceneRig() {
    // The root is switched off before it gets its events component and listeners, so both counters
    // stand at 0 and the first start counted is one that a test causes.
    intro->SetActive(false);
    events = world.Add<TimelineEvents>(intro);
    events->OnTimelineStart.AddListener([this] { ++starts; });
    events->OnTimelineEnd.AddListener([this] { ++ends; });
    subtitles->SetActive(false);
    // Both bar states have to exist, because the skip tests tell the two skips apart by the state
    // that layer 0 is in afterwards.
    bars->controller = AnimatorControllerRef{AnimatorController::FromJson(
        Json::parse(R"({"layers": [{"name": "Base", "states": [{"name": "CinematicBarsIn", "length": 1},
                                                            {"name": "CinematicBarsOut", "length": 1}]}]})"),
        "bars.json")};
    manager->playableDirector = director;
    manager->AllCutscenesAssets = cutscenes;
    manager->Subtitles = subtitles;
    manager->CinematicBars = bars;
    // The lengths all differ, so the director's duration alone shows which entry was played. Only
    // the last entry targets Intro, the root with the listeners, so a start is counted for that
    // entry and not for the first two.
    manager->Custscens = {Cut(1, "/Cutscenes/Outro"), Cut(2, "/Cutscenes/Outro"), Cut(4)};
  }
};

// Index 7 in a list of three falls back to entry 2, the cut of 4 seconds on Intro.
TEST(TimelineManager, PlaysByIndexClampedToTheLastAndIsTheSceneInstance) {
  CutsceneRig rig;
  EXPECT_EQ(TimelineManager::Instance(), rig.manager);
  // A second manager must not take over the registration, or callers that go through Instance()
  // would reach one that has no director or cutscene list.
  rig.world.Add<TimelineManager>(rig.world.Spawn("Second"));
  EXPECT_EQ(TimelineManager::Instance(), rig.manager) << "the first manager stays registered";
  rig.manager->PlayFromTimelines(7);
  EXPECT_DOUBLE_EQ(rig.director->duration(), 4.0);
  EXPECT_TRUE(rig.intro->activeSelf());
  EXPECT_TRUE(rig.subtitles->activeSelf());
  EXPECT_EQ(rig.starts, 1);
  // Hiding the cutscene roots deactivates Intro, and that deactivation is what runs its end
  // listener, so `ends` becomes 1 without the timeline having played out.
  rig.manager->SetAllTimeLineAssets();
  EXPECT_FALSE(rig.intro->activeSelf());
  EXPECT_FALSE(rig.outro->activeSelf());
  EXPECT_FALSE(rig.subtitles->activeSelf());
  EXPECT_EQ(rig.ends, 1);
}

TEST(TimelineManager, ASkipLeavesATenthOfASecondAndTakesTheBarsOut) {
  CutsceneRig rig;
  rig.manager->PlayFromTimelines(2);
  rig.world.Step(10);
  rig.manager->SkipCutscene();
  EXPECT_NEAR(rig.director->duration() - rig.director->time(), 0.1, 1e-6);
  EXPECT_EQ(rig.bars->GetCurrentStateName(0), "CinematicBarsOut");
  // The root is still active right after the skip, since its clip has not reached its end yet.
  EXPECT_TRUE(rig.intro->activeSelf());
  // Three steps make 0.15 s, so the end is passed even if rounding leaves the time just short of
  // it after two.
  rig.world.Step(3);  // the remaining 0.1 s plays out: the root goes, its end calls run
  EXPECT_FALSE(rig.intro->activeSelf());
  EXPECT_FALSE(rig.subtitles->activeSelf());
  // Still one start: jumping ahead must not switch the root off and on again, which would run the
  // start calls twice.
  EXPECT_EQ(rig.starts, 1);
  EXPECT_EQ(rig.ends, 1);
}

// The controller plays the timeline set on itself and binds its own skip to the button. That skip
// stops 0.2 s before the end, where the manager's stops 0.1 s before it.
TEST(TimelineController, OwnTimelineWithOneSkipHandlerLeavesTwoTenthsAndLeavesTheBars) {
  CutsceneRig rig;
  auto* controller = rig.world.Add<TimelineController>(rig.world.Spawn("Trigger"));
  auto* button = rig.world.Add<Button>(rig.world.Spawn("Skip"));
  int stale = 0;
  // This listener is on the button before the controller plays. It must be gone afterwards, so
  // that a click runs the current cutscene's skip and nothing left over from earlier.
  button->onClick.AddListener([&] { ++stale; });
  controller->OverideThisTimeline = Cut(3);
  controller->SkipButton = button;
  controller->PlayThisTimeline(rig.director);
  // Playing again while the first run is still going restarts the cutscene: the root is activated
  // a second time, which brings `starts` to 2.
  controller->PlayThisTimeline(rig.director);
  EXPECT_EQ(rig.starts, 2);
  // Four steps put the cut at about 0.2 s, far from its end, so the click has a real jump to make,
  // to 2.8 of 3 s.
  rig.world.Step(4);
  button->onClick.Invoke();
  EXPECT_EQ(stale, 0);
  EXPECT_NEAR(rig.director->duration() - rig.director->time(), 0.2, 1e-6);
  // Unlike the manager's SkipCutscene, this skip does not send the bars out.
  EXPECT_EQ(rig.bars->GetCurrentStateName(0), "CinematicBarsIn");

  // A missing button is logged but does not stop the cutscene. The count of exactly 1 also shows
  // that the two plays with a button logged nothing of the kind. The odd spelling in the search
  // text has to match the logged line.
  controller->SkipButton = nullptr;
  controller->PlayThisTimeline(rig.director);
  EXPECT_EQ(CountLines("NoSkipButtton"), 1);
  EXPECT_TRUE(rig.director->isPlaying());
}

TEST(TimelineController, PlayAsksTheManagerForItsCutscene) {
  CutsceneRig rig;
  auto* controller = rig.world.Add<TimelineController>(rig.world.Spawn("Trigger"));
  // With a single entry in the list, an index past the end is clamped to this cut. The controller
  // gets no director and no timeline of its own, so whatever plays must have come through the
  // manager.
  rig.manager->Custscens = {Cut(4)};
  controller->Play();
  EXPECT_TRUE(rig.director->isPlaying());
  EXPECT_TRUE(rig.intro->activeSelf());
}

// No director takes part: switching the root on and off is enough to toggle the subtitles and run
// the lists. The second round shows that the listeners stay bound after they have run once.
TEST(TimelineEvents, EachActivationTogglesSubtitlesAndRunsItsList) {
  CutsceneRig rig;
  for (int i = 1; i <= 2; ++i) {
    rig.intro->SetActive(true);
    EXPECT_TRUE(rig.subtitles->activeSelf());
    rig.intro->SetActive(false);
    EXPECT_FALSE(rig.subtitles->activeSelf());
    EXPECT_EQ(rig.starts, i);
    EXPECT_EQ(rig.ends, i);
  }
}

// IsTimeLine(true) empties the animator's controller so that the timeline can drive it, and
// IsTimeLine(false) puts back the one kept in the handler's AnimatorController field.
TEST(TimelineHandler, TakesTheControllerAndGivesItBackOnlyWhileActive) {
  SceneTestContext world;
  GameObject* player = world.Spawn("Player");
  auto* animator = world.Add<Animator>(player);
  AnimatorControllerRef normal{AnimatorController::FromJson(
      Json::parse(R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "length": 1}]}]})"), "hero.json")};
  animator->set_runtimeAnimatorController(normal);
  auto* handler = world.Add<TimelineHandler>(player);
  // The handler needs its own reference to the controller, because the animator's is empty by the
  // time it has to be restored.
  handler->AnimatorController = normal;
  handler->IsTimeLine(true);
  EXPECT_FALSE(animator->runtimeAnimatorController());
  EXPECT_EQ(CountLines("Null Animator"), 1);
  player->SetActive(false);
  handler->IsTimeLine(false);
  EXPECT_FALSE(animator->runtimeAnimatorController()) << "an inactive player keeps no controller";
  player->SetActive(true);
  // The call made while the player was inactive had no effect, so the controller is asked for
  // again now that the object is active.
  handler->IsTimeLine(false);
  EXPECT_EQ(animator->runtimeAnimatorController(), normal);
}

// The lamp, label and fader start with values unlike those in the clips, so a clip taking effect
// and the object getting its own value back can both be seen.
TEST(CutsceneTracks, ClipRecordsApplyWhilePlayingAndTheObjectsReturnAfterwards) {
  SceneTestContext world(0.1f);
  auto* light = world.Add<Light>(world.Spawn("Lamp"));
  light->intensity = 2;
  light->color = Color{1, 1, 1, 1};
  auto* label = world.Add<Text>(world.Spawn("Line"));
  label->text = "(caption)";
  auto* fader = world.Add<Image>(world.Spawn("Fader"));
  fader->color = Color{0, 0, 0, 0};
  auto* director = world.SpawnWith<PlayableDirector>("Director");
  // The clips leave gaps on purpose to check: the light and first line end at 1 s, the second line
  // runs from 1.5 to 2.5 s, and the fade and slow motion share 2 to 3 s. The slow motion acts on
  // the global time scale, which also slows the director itself.
  director->Play({TimelineAsset::FromJson(Json::parse(R"({"duration": 3, "tracks": [
    {"type": "light", "target": "/Lamp", "clips": [{"start": 0, "end": 1, "data": {"intensity": 5, "range": 30, "color": [1, 0.5, 0, 1]}}]},
    {"type": "textSwitcher", "target": "/Line", "clips": [
      {"start": 0, "end": 1, "data": {"text": "Cape City, midnight.", "fontSize": 22}},
      {"start": 1.5, "end": 2.5, "data": {"text": "Someone robbed the bank."}}]},
    {"type": "screenFader", "target": "/Fader", "clips": [{"start": 2, "end": 3, "data": {"color": [0, 0, 0, 0.5]}}]},
    {"type": "timeDilation", "target": "/Director", "clips": [{"start": 2, "end": 3, "data": {"timeScale": 0.5}}]}]})"),
                                          "timelines/Tracks.json")});
  // No Step has run yet: Play applies the clips at time 0 at once, so no frame shows the objects
  // in their old state.
  EXPECT_EQ(light->intensity, 5.0f);
  EXPECT_EQ(light->range, 30.0f);
  EXPECT_EQ(light->color, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(label->text, "Cape City, midnight.");
  EXPECT_EQ(label->fontSize, 22);
  world.Step(12);  // t = 1.2: between the two lines, the label and the lamp are their own again
  EXPECT_EQ(label->text, "(caption)");
  EXPECT_EQ(label->fontSize, 14);
  EXPECT_EQ(light->intensity, 2.0f);
  EXPECT_EQ(light->color, (Color{1, 1, 1, 1}));
  world.Step(4);  // t = 1.6
  EXPECT_EQ(label->text, "Someone robbed the bank.");
  EXPECT_EQ(label->fontSize, 14) << "the record's default size";
  // The fade is only 0.1 s into its clip and already has the full alpha of its record, so the
  // value is set outright and not ramped up over the clip.
  world.Step(5);  // t = 2.1: slow motion and half-faded
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_FLOAT_EQ(fader->color.a, 0.5f);
  // At half speed a step advances the timeline by 0.05 s, so the remaining 0.9 s takes about 18
  // steps, and 30 are sure to pass the end.
  world.Step(30);  // the end at half speed: everything handed back
  EXPECT_FALSE(director->isPlaying());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(fader->color.a, 0.0f);
}

// An emission clip lights the renderer's material while it plays; afterwards the material has
// the emission it had before.
TEST(CutsceneTracks, AnEmissionClipLightsTheMaterialAndGivesItsOwnBack) {
  SceneTestContext world(0.1f);
  auto* sign = world.Add<MeshRenderer>(world.Spawn("Sign"));
  // The sign has a dim blue glow of its own, so giving it back can be told from merely clearing
  // the emission to black.
  sign->material().emission = Color{0, 0, 0.25f, 1};
  auto* director = world.SpawnWith<PlayableDirector>("Director");
  // The clip ends at 1 s but the timeline at 2 s, so the emission is checked once while the
  // director still plays and once after it has stopped.
  director->Play({TimelineAsset::FromJson(Json::parse(R"({"duration": 2, "tracks": [
    {"type": "emission", "target": "/Sign", "clips": [{"start": 0, "end": 1, "data": {"color": [1, 0.5, 0, 1]}}]}]})"),
                                          "timelines/Sign.json")});
  EXPECT_EQ(sign->material().emission, (Color{1, 0.5f, 0, 1}));
  world.Step(12);  // t = 1.2: past the clip
  EXPECT_EQ(sign->material().emission, (Color{0, 0, 0.25f, 1}));
  world.Step(10);
  EXPECT_FALSE(director->isPlaying());
  EXPECT_EQ(sign->material().emission, (Color{0, 0, 0.25f, 1}));
}

// The destination is looked up when the clip begins and is then left alone. Sending the agent
// again in every frame would keep giving a path to one that has already arrived.
TEST(CutsceneTracks, ANavigationClipSendsItsAgentOffOncePerPlayback) {
  SceneTestContext world(0.1f);
  auto* agent = world.Add<NavMeshAgent>(world.Spawn("Walker"));
  GameObject* mark = world.Spawn("Mark");
  mark->transform().setPosition(Vec3(0, 0, 6));
  auto* director = world.SpawnWith<PlayableDirector>("Director");
  // The same asset is played twice, so the record of having sent the agent must belong to the
  // playback and not to the asset.
  const TimelineAssetRef walk{TimelineAsset::FromJson(Json::parse(R"({"duration": 6, "tracks": [
    {"type": "navAgent", "target": "/Walker", "clips": [{"start": 0.5, "end": 6, "data": {"destination": "/Mark"}}]}]})"),
                                                      "timelines/Walk.json")};
  director->Play(walk);
  EXPECT_FALSE(agent->hasPath()) << "before its clip";
  // Six steps reach 0.6 s, just past the clip's start at 0.5 s.
  world.Step(6);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_EQ(agent->destination(), Vec3(0, 0, 6));
  // The time is now 3.6 s, still inside the clip, and the agent has walked the 6 units to the
  // mark.
  world.Step(30);
  EXPECT_NEAR(agent->transform().position().z, 6, 0.06f);
  mark->transform().setPosition(Vec3(4, 0, 6));
  world.Step(10);  // the same clip plays on: it does not send the agent again
  EXPECT_FALSE(agent->hasPath());
  // The first playback is at about 4.6 of 6 s here, so Play has to start over from 0 for the clip
  // to begin again.
  director->Play(walk);  // a new playback sends it to where the mark is now
  world.Step(6);
  EXPECT_EQ(agent->destination(), Vec3(4, 0, 6));
}

// The settings are checked while the asset is read, not when it plays, so the targets "/L" need
// not exist in any scene.
TEST(CutsceneTracks, BadClipSettingsNameThePlace) {
  // `where` is the path to the offending value inside the JSON: it goes down to the key when one
  // key is wrong, and stops at "data" when the whole record has the wrong type. `message` is just
  // a fragment of the expected text.
  struct Case {
    const char* track;
    const char* where;
    const char* message;
  } cases[] = {
      {R"({"type": "light", "target": "/L", "clips": [{"start": 0, "end": 1, "data": {"power": 3}}]})", "/tracks/0/clips/0/data/power", "unknown key"},
      {R"({"type": "timeDilation", "target": "/L", "clips": [{"start": 0, "end": 1, "data": {"timeScale": -1}}]})", "/tracks/0/clips/0/data/timeScale", "below 0"},
      {R"({"type": "textSwitcher", "target": "/L", "clips": [{"start": 0, "end": 1, "data": {"fontSize": "big"}}]})", "/tracks/0/clips/0/data/fontSize", "whole number"},
      {R"({"type": "screenFader", "target": "/L", "clips": [{"start": 0, "end": 1, "data": 4}]})", "/tracks/0/clips/0/data", "expected an object"},
      {R"({"type": "navAgent", "target": "/L", "clips": [{"start": 0, "end": 1, "data": {"destination": "Mark"}}]})", "/tracks/0/clips/0/data/destination", "object path"},
      {R"({"type": "navAgent", "target": "/L", "clips": [{"start": 0, "end": 1, "data": {"destinationSet": true}}]})", "/tracks/0/clips/0/data/destinationSet", "unknown key"},
  };
  SceneTestContext world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    try {
      // The track is wrapped as the only element of the list, which is why each expected place
      // begins with "/tracks/0".
      TimelineAsset::FromJson(Json::parse(std::string(R"({"tracks": [)") + c.track + "]}"), "timelines/Bad.json");
      // Reached only when nothing was thrown. Without it, bad data that loads quietly would pass
      // the test.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.where(), c.where);
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
  }
}

}  // namespace
}  // namespace cape::test
