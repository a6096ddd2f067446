// Missions: objective triggers and delays, the two mission lists, progress, rewards and the
// frozen end screens.
#include <gtest/gtest.h>

#include "ai/WantedLevelManager.h"
#include "missions/Level.h"
#include "missions/LevelManager.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveManager.h"
#include "platform/core/Log.h"
#include "platform/data/DataError.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "player/PlayerHealthManager.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

// Adds 1 for each log line that contains the text, however often the text occurs in that line.
int CountLines(const std::string& text) {
  int n = 0;
  for (auto& l : Log::Current().lines()) n += l.find(text) != std::string::npos;
  return n;
}

// The listeners made by Entry write into `calls` through `this`, so the rig must outlive the
// manager's entries and must not be copied or moved. `calls` keeps the order of the events, which
// the tests compare as well as their number.
struct ObjectiveRig {
  SceneTestContext world;
  GameObject* objective = world.Spawn("Objective");
  ObjectiveManager* manager = world.Add<ObjectiveManager>(objective);
  std::vector<std::string> calls;
  // Each call spawns a new object with its own collider, so two calls stand for two separate
  // visitors even with the same tag. The tests hand the collider straight to the manager's trigger
  // methods, without any physics step.
  Collider* Visitor(const std::string& tag) {
    GameObject* o = world.Spawn("Visitor");
    o->tag = tag;
    return world.Add<SphereCollider>(o);
  }
  // Makes a trigger entry whose three events each append "<name> enter", "<name> stay" or "<name>
  // exit" to `calls`. The name is copied into every listener, so it stays valid after this
  // function returns and after the entry is copied into the manager's list.
  ObjectiveTrigger Entry(bool checkTags, std::vector<std::string> tags, const std::string& name, bool destroy = false) {
    ObjectiveTrigger e;
    e.checkTags = checkTags;
    e.tagsInvolved = std::move(tags);
    e.destroyThisOnTrigger = destroy;
    e.OnTriggerEnter.AddListener([this, name] { calls.push_back(name + " enter"); });
    e.OnTriggerStay.AddListener([this, name] { calls.push_back(name + " stay"); });
    e.OnTriggerExit.AddListener([this, name] { calls.push_back(name + " exit"); });
    return e;
  }
};

// An entry with checkTags off fires for any visitor, while one with checkTags on and an empty tag
// list fires for none. For "Vehicle" the list {"Car", "Vehicle"} matches on its second tag, so one
// match is enough, and in each phase "any" comes first because it stands first in the list.
TEST(ObjectiveManager, TriggerEntriesMatchTagsExactlyAndFireInOrder) {
  struct Case {
    const char* tag;
    std::vector<std::string> expected;
  } cases[] = {
      {"Player", {"any enter", "player enter", "any stay", "player stay", "any exit", "player exit"}},
      {"player", {"any enter", "any stay", "any exit"}},  // letter case differs: no match
      {"Vehicle", {"any enter", "vehicle enter", "any stay", "vehicle stay", "any exit", "vehicle exit"}},
  };
  for (const Case& c : cases) {
    // A fresh rig per case, so that `calls` starts empty and holds only this visitor's events.
    ObjectiveRig rig;
    rig.manager->objectiveTriggerEvents = {rig.Entry(false, {}, "any"), rig.Entry(true, {}, "never"),
                                           rig.Entry(true, {"Player"}, "player"),
                                           rig.Entry(true, {"Car", "Vehicle"}, "vehicle")};
    Collider* v = rig.Visitor(c.tag);
    rig.manager->OnTriggerEnter(*v);
    rig.manager->OnTriggerStay(*v);
    rig.manager->OnTriggerExit(*v);
    EXPECT_EQ(rig.calls, c.expected) << c.tag;
  }
}

// A trigger entry in the scene data: each of its keys lands in its own member (what is written
// reads back the same), and a key it does not have is refused by name.
TEST(ObjectiveManager, TriggerEntriesReadEveryKeyAndRefuseOthers) {
  SceneTestContext world;
  ObjectiveTrigger e;
  e.checkTags = true;
  e.tagsInvolved = {"Player"};
  e.destroyThisOnTrigger = true;
  const Json written = FieldCodec<ObjectiveTrigger>::Write(e);
  for (const char* key : {"destroyThisOnTrigger", "checkTags", "tagsInvolved", "OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"})
    EXPECT_TRUE(written.contains(key)) << key;
  // Starts from defaults, so a member that Read skipped would keep its default and show up as a
  // difference when the entry is written again.
  ObjectiveTrigger back;
  ReadContext ctx;
  ctx.file = "scenes/T.json";
  FieldCodec<ObjectiveTrigger>::Read(written, back, ctx);
  EXPECT_EQ(FieldCodec<ObjectiveTrigger>::Write(back), written);
  // Both keys are near misses, one with an extra letter and one with a small first letter. Key
  // names are compared exactly, and a typo in scene data fails at load instead of leaving an event
  // silently unbound.
  for (const char* key : {"OnTriggerExits", "onTriggerExit"}) {
    ObjectiveTrigger bad;
    ReadContext c;
    c.file = "scenes/T.json";
    try {
      // The value is a plain empty list, so the key is the only thing Read can object to.
      FieldCodec<ObjectiveTrigger>::Read(Json{{key, Json::array()}}, bad, c);
      ADD_FAILURE() << key << " was read";
    } catch (const DataError& err) {
      EXPECT_NE(std::string(err.what()).find(std::string("unknown key \"") + key + "\" in a trigger entry"), std::string::npos) << err.what();
    }
  }
}

// Destruction takes effect at the end of the frame. Until then the entry marked to destroy the
// object does not cut off the entries after it, and a second visitor in the same frame still gets
// the full round of events.
TEST(ObjectiveManager, DestroyingEntryFiresForEveryColliderOfTheFrameThenTheObjectIsGone) {
  ObjectiveRig rig;
  rig.manager->objectiveTriggerEvents = {rig.Entry(false, {}, "goal", true), rig.Entry(false, {}, "after")};
  // No Step runs between the two calls, which is what puts both visitors into the same frame.
  rig.manager->OnTriggerEnter(*rig.Visitor("Player"));
  rig.manager->OnTriggerEnter(*rig.Visitor("Player"));
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"goal enter", "after enter", "goal enter", "after enter"}));
  // Finishing the frame carries out the pending destruction, after which the object can no longer
  // be found by its path.
  rig.world.Step();
  EXPECT_EQ(rig.world.engine.FindObject("/Objective"), nullptr);
}

// The other trigger tests call the manager directly; this one goes through the physics step, from
// overlapping colliders to the manager's events.
TEST(ObjectiveManager, APlayerWalkingIntoTheVolumeCompletesIt) {
  ObjectiveRig rig;
  auto* box = rig.world.Add<BoxCollider>(rig.objective);
  box->isTrigger = true;
  rig.manager->objectiveTriggerEvents = {rig.Entry(true, {"Player"}, "reach")};
  GameObject* player = rig.world.Spawn("Player");
  player->tag = "Player";
  player->transform().setPosition(Vec3(0, 0, -3));
  rig.world.Add<SphereCollider>(player);
  // A kinematic body is moved by its transform and not by forces, so the player stays exactly
  // where the test puts it.
  rig.world.Add<Rigidbody>(player)->isKinematic = true;
  // Three units away the colliders do not overlap, so nothing may fire yet.
  rig.world.Step(2);
  EXPECT_TRUE(rig.calls.empty());
  player->transform().setPosition(Vec3(0, 0, 0));
  rig.world.Step(2);
  // An ASSERT rather than an EXPECT, because front() on an empty vector is undefined and the test
  // has to stop here.
  ASSERT_FALSE(rig.calls.empty());
  EXPECT_EQ(rig.calls.front(), "reach enter");
  // Standing in it: a stay call in the following frames.
  EXPECT_NE(std::find(rig.calls.begin(), rig.calls.end(), "reach stay"), rig.calls.end());
}

// The assigned event is tied to activation. The manager was already active when the listener was
// added, so the test switches the object off and on to get one announcement that it can count.
TEST(ObjectiveManager, AnnouncesOnEveryActivationAndCompletesWithLogOnlyWhenBound) {
  ObjectiveRig rig;
  int assigned = 0;
  rig.manager->OnObjectiveAssigned.AddListener([&] { ++assigned; });
  rig.objective->SetActive(false);
  rig.objective->SetActive(true);
  EXPECT_EQ(assigned, 1);
  // With no listener on OnObjectiveComplete the completion leaves no "b_ok" line. Once one is
  // bound, the same call runs it and logs exactly one.
  rig.manager->ObjectiveCompleted();
  EXPECT_EQ(CountLines("b_ok"), 0);
  int done = 0;
  rig.manager->OnObjectiveComplete.AddListener([&] { ++done; });
  rig.manager->ObjectiveCompleted();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(CountLines("b_ok"), 1);
}

// The three cases are an undisturbed wait, which fires; an objective switched off and on after 2
// of its 3 seconds, which does not; and one whose parent was inactive when the wait was asked for,
// which never starts one.
TEST(ObjectiveManager, DelayedCompletionWaitsGameTimeAndEndsWithTheObject) {
  struct Case {
    float deactivateAfter;  // seconds; < 0: never
    bool parentInactive;
    int expected;
  } cases[] = {{-1, false, 1}, {2, false, 0}, {-1, true, 0}};
  for (const Case& c : cases) {
    ObjectiveRig rig;
    GameObject* parent = rig.world.Spawn("Mission");
    rig.objective->SetParent(parent);
    int fired = 0;
    rig.manager->OnObjectiveCompleteWithDelay.AddListener([&] { ++fired; });
    if (c.parentInactive) parent->SetActive(false);
    // The lines are counted before and after the call, so that only those added by this call
    // matter.
    const int delayLines = CountLines("DELAY");
    rig.manager->InvokeWithDelay(3);
    // The wait is logged as it begins; an inactive objective starts none.
    EXPECT_EQ(CountLines("DELAY") - delayLines, c.parentInactive ? 0 : 1);
    // Reactivating the parent must not start the refused wait afterwards: the case still expects 0
    // at the end.
    if (c.parentInactive) parent->SetActive(true);
    if (c.deactivateAfter >= 0) {
      rig.world.RunSeconds(c.deactivateAfter);
      // Switching the object off ends the wait for good. Being on again before the 3 seconds are
      // up does not resume it.
      rig.objective->SetActive(false);
      rig.objective->SetActive(true);
    }
    // Brings the total to 2.9 s in every case: 2.9 - 0 without an interruption, since max turns
    // the -1 into 0, and 2 + 0.9 with one. Nothing may have fired this close to the 3 seconds.
    rig.world.RunSeconds(2.9f - std::max(0.0f, c.deactivateAfter));
    EXPECT_EQ(fired, 0);
    // The total is now 4.4 s, well past the delay, so an event that has not fired by now was
    // dropped and is not just late.
    rig.world.RunSeconds(1.5f);
    EXPECT_EQ(fired, c.expected) << c.deactivateAfter << " " << c.parentInactive;
  }
}

// A scene with saved values, the player, and one mission of three objectives.
struct MissionRig {
  // Has to stay the first member, since everything below is spawned through it while the rig is
  // being initialised.
  SceneTestContext world;
  PlayerPrefsManager* prefs = world.SpawnWith<PlayerPrefsManager>("Prefs");
  GameObject* player = world.Spawn("Player");
  PlayerHealthManager* health = nullptr;
  GameObject* mission = world.Spawn("Mission");
  std::vector<GameObject*> objectives;
  MissionRig() {
    player->tag = "Player";
    health = world.Add<PlayerHealthManager>(player);
    for (int i = 0; i < 3; ++i) {
      GameObject* o = world.Spawn("Objective" + std::to_string(i), mission);
      world.Add<ObjectiveManager>(o);
      objectives.push_back(o);
    }
  }
  // A template because Level and My_Level both take the same list of objectives. It appends, so
  // calling it twice on one level would list every objective twice.
  template <class L> void Fill(L* level) {
    for (auto* o : objectives) level->objectives.push_back(Ref<GameObject>(o));
  }
  // Reads each objective's own active flag, in list order, without regard to whether the mission
  // above it is active.
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (auto* o : objectives) out.push_back(o->activeSelf());
    return out;
  }
};

// Three updates take the index from 0 to 3. Each one completes the objective being left and shows
// the next, and the third finds none left, so it completes the mission and pays 250 + 120 = 370
// coins.
TEST(Level, ObjectivesAdvanceOneAtATimeAndTheLastCompletesThePaidMission) {
  MissionRig rig;
  auto* level = rig.world.Add<Level>(rig.mission);
  rig.Fill(level);
  level->completionReward = 120;
  rig.prefs->SetPrefs("Coins", 250);
  int completedObjectives = 0, completed = 0;
  for (auto* o : rig.objectives)
    o->GetComponent<ObjectiveManager>()->OnObjectiveComplete.AddListener([&] { ++completedObjectives; });
  level->OnLevelComplete.AddListener([&] { ++completed; });
  level->StartLevel();
  EXPECT_EQ(rig.shown(), (std::vector<bool>{true, false, false}));
  level->UpdateObjective();
  EXPECT_EQ(rig.shown(), (std::vector<bool>{false, true, false}));
  level->UpdateObjective();
  EXPECT_EQ(rig.shown(), (std::vector<bool>{false, false, true}));
  level->UpdateObjective();
  EXPECT_EQ(level->currentObjectiveIndex, 3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(completedObjectives, 3);
  EXPECT_EQ(rig.shown(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(rig.prefs->GetPrefs("Coins"), 370);
  // The index equals the number of objectives and must not run on to 4, although the completion
  // event does fire a second time.
  level->UpdateObjective();  // completes again, the index stays
  EXPECT_EQ(level->currentObjectiveIndex, 3);
  EXPECT_EQ(completed, 2);
}

TEST(My_Level, RewardIsDrawnAtStartAndPaidOnCompletion) {
  MissionRig rig;
  // The bounds start the wrong way round, so the first draw from the expected range replaces both
  // of them.
  int lo = 1000, hi = 0;
  for (int i = 0; i < 300; ++i) {
    GameObject* o = rig.world.Spawn("M");
    auto* m = rig.world.Add<My_Level>(o);
    // A value outside the expected range: if the draw did not replace it, `lo` would end up at 7
    // and the check against 100 would fail.
    m->completionReward = 7;
    // The reward is drawn in the component's first frame and not when it is added, which is why
    // the 7 set above is overwritten here.
    rig.world.Step();
    lo = std::min(lo, static_cast<int>(m->completionReward));
    hi = std::max(hi, static_cast<int>(m->completionReward));
    Destroy(o);
  }
  // The first two checks give the range, 100 to 499. The next two show that the draws spread
  // across it: if all 400 values are equally likely, 300 draws miss the lowest 50 with odds of
  // (7/8)^300, which is practically never.
  EXPECT_GE(lo, 100);
  EXPECT_LE(hi, 499);
  EXPECT_LT(lo, 150);
  EXPECT_GT(hi, 450);
  auto* m = rig.world.Add<My_Level>(rig.mission);
  rig.Fill(m);
  // The first frame has to pass before the reward is set by hand, or the draw would replace the
  // 120.
  rig.world.Step();
  m->completionReward = 120;
  rig.prefs->SetPrefs("Coins", 250);
  // Completing the mission directly, without going through its objectives, still pays 250 + 120
  // and hides all of them.
  m->LevelCompleted();
  EXPECT_EQ(rig.prefs->GetPrefs("Coins"), 370);
  EXPECT_EQ(rig.shown(), (std::vector<bool>{false, false, false}));
  // A reward on a balance near the 32-bit limit stops at the limit instead of wrapping.
  rig.prefs->SetPrefs("Coins", 2147483647 - 25);
  // The balance is 25 below the largest 32-bit value, so a plain addition of 1000000 would
  // overflow. The sum has to be limited before it is stored.
  m->completionReward = 1000000;
  m->LevelCompleted();
  EXPECT_EQ(rig.prefs->GetPrefs("Coins"), 2147483647);
}

TEST(LevelManager, RunsItsMissionsInTurnAndRemembersTheCurrentOne) {
  SceneTestContext world;
  auto* prefs = world.SpawnWith<PlayerPrefsManager>("Prefs");
  // Saved before the manager has its first frame, which is when it reads the mission to begin
  // with.
  prefs->SetPrefs("CurrentLevel", 1);
  std::vector<Level*> levels;
  std::vector<std::string> events;
  auto* manager = world.SpawnWith<LevelManager>("Levels");
  for (int i = 0; i < 3; ++i) {
    GameObject* o = world.Spawn("Level" + std::to_string(i));
    auto* l = world.Add<Level>(o);
    // The listeners carry the mission's index, so `events` shows which mission was started or
    // switched off and in what order.
    l->OnLevelStart.AddListener([&events, i] { events.push_back("start " + std::to_string(i)); });
    l->OnLevelDisable.AddListener([&events, i] { events.push_back("off " + std::to_string(i)); });
    manager->levels.push_back(Ref<GameObject>(o));
  }
  // The manager walks the list from front to back, starting the saved mission and switching off
  // the others, including those that were never started.
  world.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"off 0", "start 1", "off 2"}));
  events.clear();
  // Moves on to the next mission, goes through the whole list again and saves the new index, so a
  // later session continues with mission 2.
  manager->UpdateLevel(true);
  EXPECT_EQ(events, (std::vector<std::string>{"off 0", "off 1", "start 2"}));
  EXPECT_EQ(prefs->GetPrefs("CurrentLevel"), 2);
  events.clear();
  manager->UpdateLevel(true);  // past the last: every mission off
  EXPECT_EQ(events, (std::vector<std::string>{"off 0", "off 1", "off 2"}));
  // An index equal to the number of missions stands for "all done". A further update leaves both
  // it and the saved value at 3.
  EXPECT_EQ(manager->currentLevelIndex, 3);
  manager->UpdateLevel(true);
  EXPECT_EQ(manager->currentLevelIndex, 3);
  EXPECT_EQ(prefs->GetPrefs("CurrentLevel"), 3);
}

// Adds the end panels, the briefing and the mission manager to the mission scene. The manager is
// null until Begin is called, because its first frame depends on the saved values being there
// already.
struct FlowRig : MissionRig {
  GameObject* complete = world.Spawn("Complete");
  GameObject* failed = world.Spawn("Failed");
  GameObject* briefing = world.Spawn("Briefing");
  GameObject* manager_object = world.Spawn("Missions");
  My_Level_Manager* manager = nullptr;
  // The order matters: the saved values and hidden panels come first, then the manager with its
  // panels assigned, and last the Step that runs its first frame. That frame shows the briefing,
  // so a panel assigned after it would come too late.
  void Begin(int current, int unlockLevels, int unlockedLevel) {
    prefs->SetPrefs("CurrentLevel", current);
    prefs->SetPrefs("unlockLevels", unlockLevels);
    prefs->SetPrefs("UnlockedLevel", unlockedLevel);
    complete->SetActive(false);
    failed->SetActive(false);
    briefing->SetActive(false);
    manager = world.Add<My_Level_Manager>(manager_object);
    manager->complete_panel = complete;
    manager->failed_panel = failed;
    manager->objective_panel = briefing;
    // Five texts, so that the highest mission index used by the tests, 4, has a briefing of its
    // own.
    for (int i = 0; i < 5; ++i) manager->My_Objectives.push_back("Mission " + std::to_string(i));
    world.Step();
  }
};

// Completing the mission whose index equals "unlockLevels" raises that value by one.
// "UnlockedLevel" has a separate rule: it rises only if it equals the mission's index and is still
// below 4. For {1, 1, 3} the first goes from 1 to 2, while the second stays at 3.
TEST(My_Level_Manager, CompletionUnlocksByTheRulesAndFreezes) {
  struct Case {
    int current, unlockLevels, unlockedLevel;
    int expectUnlockLevels, expectUnlockedLevel;
    bool replayLogged;
  } cases[] = {
      {2, 2, 2, 3, 3, false},
      {0, 3, 3, 3, 3, true},   // replaying a completed mission unlocks nothing
      {4, 4, 4, 5, 4, false},  // "UnlockedLevel" never rises above 4
      {1, 1, 3, 2, 3, false},  // "UnlockedLevel" rises only for the mission of its own value
  };
  for (const Case& c : cases) {
    FlowRig rig;
    rig.Begin(c.current, c.unlockLevels, c.unlockedLevel);
    EXPECT_TRUE(rig.briefing->activeSelf());
    rig.manager->my_level_complete();
    SCOPED_TRACE(c.current);
    EXPECT_EQ(rig.prefs->GetPrefs("unlockLevels"), c.expectUnlockLevels);
    EXPECT_EQ(rig.prefs->GetPrefs("UnlockedLevel"), c.expectUnlockedLevel);
    EXPECT_EQ(CountLines("you are select already completed level"), c.replayLogged ? 1 : 0);
    EXPECT_TRUE(rig.complete->activeSelf());
    // Completion freezes the game behind the panel, in a replay as well.
    EXPECT_EQ(Time::timeScale(), 0.0f);
  }
}

// A dead player's completion is ignored as a whole: no panel, no unlocking and no freeze. Failure
// still goes through for the dead player, and leaving for the main menu has to lift the freeze, or
// the next scene would stand still.
TEST(My_Level_Manager, ADeadPlayerCompletesNothingAndFailureFreezesOnTheFailedPanel) {
  FlowRig rig;
  rig.Begin(2, 2, 2);
  rig.health->isAlive = false;
  rig.manager->my_level_complete();
  EXPECT_FALSE(rig.complete->activeSelf());
  EXPECT_EQ(rig.prefs->GetPrefs("unlockLevels"), 2);
  EXPECT_EQ(rig.prefs->GetPrefs("UnlockedLevel"), 2);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  rig.manager->my_level_failed();
  EXPECT_TRUE(rig.failed->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  rig.manager->main_menu_click();
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The end of a mission, won or lost, clears the player's wanted level.
TEST(My_Level_Manager, TheWantedLevelIsClearedWhenTheMissionEnds) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "completed" : "failed");
    FlowRig rig;
    rig.Begin(2, 2, 2);
    auto* wanted = rig.world.Add<WantedLevelManager>(rig.world.Spawn("Wanted"));
    // The manager refers to the object that carries the WantedLevelManager and not to the
    // component itself.
    rig.manager->wanted_level_manager = &wanted->gameObject();
    wanted->currentWantedLevel = 3;
    if (won) rig.manager->my_level_complete();
    else rig.manager->my_level_failed();
    EXPECT_EQ(wanted->currentWantedLevel, 0);
    EXPECT_TRUE((won ? rig.complete : rig.failed)->activeSelf());
  }
}

// Does not use Begin, because the text, picture and mission objects must be in place before the
// manager's first frame fills in the briefing.
TEST(My_Level_Manager, BriefingShowsTheChosenMissionAndStartingActivatesIt) {
  FlowRig rig;
  GameObject* start = rig.world.Spawn("Start3");
  start->SetActive(false);
  rig.prefs->SetPrefs("CurrentLevel", 3);
  // The flag is static and so outlives any single manager. The first frame has to set it back to
  // false, or it would carry over into the next scene.
  My_Level_Manager::adoncomplete = true;
  auto* text = rig.world.Add<Text>(rig.world.Spawn("Text"));
  auto* image = rig.world.Add<Image>(rig.world.Spawn("Picture"));
  rig.manager = rig.world.Add<My_Level_Manager>(rig.manager_object);
  rig.manager->objective_panel = rig.briefing;
  rig.manager->objectiveUIText = text;
  rig.manager->objective_image = image;
  rig.manager->My_Objectives = {"a", "b", "c", "Reach the roof"};
  rig.manager->My_obj_images = {"a.png", "b.png", "c.png", "ui/roof.png"};
  // The list is indexed by mission, so the first three entries are empty and only index 3 holds an
  // object. Starting any mission but the saved one would leave Start3 inactive.
  for (int i = 0; i < 4; ++i) rig.manager->level_objects.push_back(Ref<GameObject>(i == 3 ? start : nullptr));
  rig.briefing->SetActive(false);
  rig.world.Step();
  EXPECT_FALSE(My_Level_Manager::adoncomplete);
  EXPECT_EQ(text->text, "Reach the roof");
  EXPECT_EQ(image->sprite, "ui/roof.png");
  EXPECT_TRUE(rig.briefing->activeSelf());
  // Starting closes the briefing and activates the object at the saved mission's index, here
  // Start3.
  rig.manager->start_btn_click();
  EXPECT_FALSE(rig.briefing->activeSelf());
  EXPECT_TRUE(start->activeSelf());
}

}  // namespace
}  // namespace cape::test
