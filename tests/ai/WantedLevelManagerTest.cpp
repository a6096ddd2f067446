// The wanted level: kills raise it through the level table, cool-downs drop it step by step,
// generation runs bring officers and police cars up to the level's numbers, the mission hooks of
// mission 4, the music's tension, and the scene data that cannot work.
#include <gtest/gtest.h>

#include "ai/AIBehaviour.h"
#include "ai/WantedLevelManager.h"
#include "combat/Bullet.h"
#include "combat/NPCHealthManager.h"
#include "combat/VehicleHealthManager.h"
#include "vehicles/DriveVehicle.h"
#include "missions/My_Level.h"
#include "missions/ObjectiveManager.h"
#include "platform/audio/MusicCrossfade.h"
#include "platform/kit/vehicle/TrafficManager.h"
#include "platform/render/Camera.h"
#include "shell/PlayerPrefsManager.h"
#include "tests/support/LoadError.h"
#include "tests/support/SceneTestContext.h"
#include "ui/GameplayUIHandler.h"

namespace cape::test {
namespace {

WantedLevelData Level(int kills, int cars, int officers, int coolDown) {
  WantedLevelData e;
  e.killsRequiredToGainThisLevel = kills;
  e.numberOfCopVehicles = cars;
  e.numberOfCopNpcs = officers;
  e.coolDownTime = coolDown;
  return e;
}

std::shared_ptr<Template> FixtureTemplate(const std::string& file, const std::string& data) {
  auto t = std::make_shared<Template>();
  t->file = file;
  t->data = Json::parse(data);
  return t;
}

// A city with a player, the main camera behind him, the HUD's stars and the wanted level.
struct WantedRig {
  explicit WantedRig(std::vector<WantedLevelData> table, int currentLevel = 0) {
    prefs = world.SpawnWith<PlayerPrefsManager>("Prefs");
    prefs->SetPrefs("CurrentLevel", currentLevel);
    GameObject* canvas = world.Spawn("Canvas");
    for (int i = 0; i < 5; ++i) stars.push_back(world.Spawn("Star" + std::to_string(i), canvas));
    hud = world.Add<GameplayUIHandler>(canvas);
    for (auto* s : stars) hud->wantedLevelStars.push_back(s);
    player = world.Spawn("Player");
    player->tag = "Player";
    player->transform().setPosition(Vec3(10, 0, 5));
    GameObject* camera = world.Spawn("MainCamera");
    camera->tag = "MainCamera";
    world.Add<Camera>(camera);
    camera->transform().setPosition(Vec3(10, 3, -1));
    camera->transform().setEulerAngles(Vec3(0, 90, 0));  // looking along +X
    wanted = world.SpawnWith<WantedLevelManager>("Wanted");
    wanted->wantedLevelData = std::move(table);
    wanted->maxWantedLevel = static_cast<int>(wanted->wantedLevelData.size());
    wanted->maxCopNpcsInScene = 10;
    wanted->maxCopVehiclesInScene = 10;
    wanted->copGenerationWaitTime = 1;
    wanted->copNpc = {TemplateRef{FixtureTemplate("templates/TestOfficer.json", R"({"name": "Officer", "components": [{"type": "AIBehaviour"}, {"type": "DriveVehicle"}]})")}};
    wanted->copVehicles = {TemplateRef{FixtureTemplate(
        "templates/TestPoliceCar.json", R"({"name": "PoliceCar", "position": [40, 0, -60]})")}};
    world.Step();
  }
  int Stars() const {
    int n = 0;
    for (auto* s : stars) n += s->activeSelf();
    return n;
  }
  std::vector<GameObject*> Named(const std::string& name) {
    std::vector<GameObject*> out;
    world.engine.ForEachLiveObject([&](GameObject& o) {
      if (o.name == name) out.push_back(&o);
    });
    return out;
  }
  void Kill(int times = 1) {
    for (int i = 0; i < times; ++i) wanted->UpdateWantedLevel();
  }
  Json State(const char* key) const { return wanted->type().FindField(key)->write(*wanted); }

  SceneTestContext world{0.05f};
  PlayerPrefsManager* prefs;
  std::vector<GameObject*> stars;
  GameplayUIHandler* hud;
  GameObject* player;
  WantedLevelManager* wanted;
};

TEST(WantedLevelManager, KillsCountTowardTheNextLevelOfTheTable) {
  struct Case {
    const char* name;
    std::vector<int> killsRequired;  // per level
    int kills;
    int level, count;  // after the kills
  } cases[] = {
      {"two of three only count", {3, 2}, 2, 0, 2},
      {"the third lights one star and resets the count", {3, 2}, 3, 1, 0},
      {"the next level counts its own kills", {3, 2}, 4, 1, 1},
      {"two levels", {3, 2}, 5, 2, 0},
      {"at the top kills change nothing", {3, 2}, 9, 2, 0},
      {"a level needing no kill comes on the next report, uncounted", {1, 0, 2}, 2, 2, 0},
      {"... and the kill after it counts toward the third", {1, 0, 2}, 3, 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<WantedLevelData> table;
    for (int k : c.killsRequired) table.push_back(Level(k, 0, 0, 30));
    WantedRig rig(table);
    rig.Kill(c.kills);
    EXPECT_EQ(rig.wanted->currentWantedLevel, c.level) << c.name;
    EXPECT_EQ(rig.State("currentKillCount"), c.count) << c.name;
    EXPECT_EQ(rig.Stars(), c.level) << c.name;
  }
}

TEST(WantedLevelManager, OnlyTheDeathsThePlayerCausesCount) {
  // Officers firing at the hero hit each other and passers-by: those deaths are no crime of his.
  struct Case {
    const char* name;
    bool vehicle;   // a car is wrecked, else a person dies
    int shot;       // 0: no attacker known (a script, a fall), 1: the hero's bullet, 2: a city gun's
    int kills;      // counted toward the next level
  } cases[] = {
      {"a person the hero shoots", false, 1, 1},
      {"a person hurt by nothing known", false, 0, 1},
      {"a person hit by police fire", false, 2, 0},
      {"a car the hero shoots", true, 1, 1},
      {"a car wrecked by police fire", true, 2, 0},
  };
  for (const Case& c : cases) {
    WantedRig rig({Level(3, 0, 0, 30)});
    GameObject* victim = rig.world.Spawn("Victim");
    IDamageable* target = nullptr;
    if (c.vehicle) target = rig.world.Add<VehicleHealthManager>(victim);
    else target = rig.world.Add<NPCHealthManager>(victim);
    Bullet* bullet = rig.world.SpawnWith<Bullet>("Bullet");
    bullet->firedByCity = c.shot == 2;
    rig.world.Step();
    target->GetDamage(100000, c.shot ? &bullet->transform() : nullptr);
    EXPECT_EQ(rig.State("currentKillCount"), c.kills) << c.name;
  }
}

TEST(WantedLevelManager, ReachingALevelSendsOfficersAndPoliceCarsUpToItsNumbers) {
  WantedRig rig({Level(3, 2, 3, 60)});
  int reached = 0;
  rig.wanted->wantedLevelData[0].OnLevelReached.AddListener([&] { ++reached; });
  rig.Kill(2);
  rig.world.RunSeconds(2);
  EXPECT_TRUE(rig.Named("Officer").empty()) << "no police before the level is reached";
  rig.Kill();
  EXPECT_EQ(reached, 1);
  // One officer at once, then one per second of wait.
  EXPECT_EQ(rig.Named("Officer").size(), 1u);
  const Vec3 at = rig.Named("Officer")[0]->transform().position();
  // 20 behind the player against the camera's view (+X) and 5 up.
  EXPECT_NEAR(at.x, 10 - 20, 1e-3);
  EXPECT_NEAR(at.y, 5, 1e-3);
  EXPECT_NEAR(at.z, 5, 1e-3);
  EXPECT_EQ(rig.Named("Officer")[0]->GetComponent<AIBehaviour>()->agentCurrentState, AgentState::Insane);
  EXPECT_FALSE(rig.Named("Officer")[0]->GetComponent<DriveVehicle>()->enabled());
  rig.world.RunSeconds(5.5f);
  EXPECT_EQ(rig.Named("Officer").size(), 3u);
  ASSERT_EQ(rig.Named("PoliceCar").size(), 2u);
  EXPECT_EQ(rig.Named("PoliceCar")[0]->transform().position(), Vec3(40, 0, -60)) << "the template's own start point";
  EXPECT_EQ(rig.wanted->currentNumberOfCopVehiclesInScene, 2);
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 5) << "each car's driver is an officer too";
  // Numbers reached: the later runs create nothing more.
  rig.world.RunSeconds(25);
  EXPECT_EQ(rig.Named("Officer").size(), 3u);
  EXPECT_EQ(rig.Named("PoliceCar").size(), 2u);
}

TEST(WantedLevelManager, TheCapIsTestedOnlyWhenARunBegins) {
  WantedRig rig({Level(1, 0, 5, 600)});
  rig.wanted->maxCopNpcsInScene = 3;
  rig.Kill();
  rig.world.RunSeconds(6);
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 5) << "a run that began below the cap fills the level";
  // Two officers die: 3 remain, so the next runs (every 10 s) create none.
  rig.wanted->currentNumberOfCopNpcsInScene = 3;
  rig.world.RunSeconds(22);
  EXPECT_EQ(rig.Named("Officer").size(), 5u);
  // One more dies: the next run begins below the cap and fills up to 5 again.
  rig.wanted->currentNumberOfCopNpcsInScene = 2;
  rig.world.RunSeconds(14);
  EXPECT_EQ(rig.Named("Officer").size(), 8u);
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 5);
}

// Dead police leave their places to new ones: an officer shot on foot, and a police car wrecked
// with its driver at the wheel, each lower the counts once, also when the body and the wreck are
// cleared away later; the next run then sends others.
TEST(WantedLevelManager, DeadPoliceLowerTheCountsOnceAndAreReplaced) {
  WantedRig rig({Level(1, 1, 1, 600)});
  rig.wanted->copNpc = {TemplateRef{FixtureTemplate("templates/TestOfficer.json", R"({"name": "Officer", "components": [
      {"type": "AIBehaviour"}, {"type": "DriveVehicle"}, {"type": "NPCHealthManager", "fields": {"maxHealth": 30}},
      {"type": "Despawn", "fields": {"human": true, "cop": true, "clearDistance": 100}}]})")}};
  rig.wanted->copVehicles = {TemplateRef{FixtureTemplate("templates/TestPoliceCar.json", R"({"name": "PoliceCar", "position": [40, 0, -60],
      "components": [{"type": "VehicleHealthManager", "fields": {"maxHealth": 100}}, {"type": "CopVehicleAI"},
        {"type": "CarComponents", "fields": {"sitPoint": "/PoliceCar/Seat"}},
        {"type": "Despawn", "fields": {"vehicle": true, "cop": true, "clearDistance": 100}}],
      "children": [{"name": "Seat", "children": [{"name": "Driver", "components": [
        {"type": "NPCHealthManager", "fields": {"maxHealth": 30}},
        {"type": "Despawn", "fields": {"human": true, "cop": true, "clearDistance": 100}}]}]}]})")}};
  // The traffic kit clears what is far from its camera and reports the police it clears.
  auto* traffic = rig.world.Add<TrafficManager>(&rig.wanted->gameObject());
  GameObject* camera = rig.Named("MainCamera")[0];
  traffic->playerCamera = camera;
  rig.Kill();
  rig.world.RunSeconds(2.5f);
  ASSERT_EQ(rig.Named("Officer").size(), 1u);
  ASSERT_EQ(rig.Named("PoliceCar").size(), 1u);
  ASSERT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 2);
  ASSERT_EQ(rig.wanted->currentNumberOfCopVehiclesInScene, 1);

  rig.Named("Officer")[0]->GetComponent<NPCHealthManager>()->GetDamage(1000, nullptr);
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 1) << "an officer shot on foot";
  GameObject* car = rig.Named("PoliceCar")[0];
  car->GetComponent<VehicleHealthManager>()->GetDamage(1000, nullptr);
  EXPECT_FALSE(rig.Named("Driver")[0]->GetComponent<NPCHealthManager>()->isAlive()) << "killed in his seat";
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 0) << "the driver killed in his car";
  EXPECT_EQ(rig.wanted->currentNumberOfCopVehiclesInScene, 0);

  // Far from the camera the body and the wreck are cleared: they were counted already.
  const Vec3 home = camera->transform().position();
  camera->transform().setPosition(home + Vec3(1000, 0, 0));
  rig.world.RunSeconds(1);
  EXPECT_TRUE(rig.Named("PoliceCar").empty());
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 0);
  EXPECT_EQ(rig.wanted->currentNumberOfCopVehiclesInScene, 0);

  // The next run (10 s after the first) sends an officer and a car again.
  camera->transform().setPosition(home);
  rig.world.RunSeconds(11);
  EXPECT_EQ(rig.Named("Officer").size(), 1u);
  EXPECT_EQ(rig.Named("PoliceCar").size(), 1u);
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 2);
  EXPECT_EQ(rig.wanted->currentNumberOfCopVehiclesInScene, 1);
}

TEST(WantedLevelManager, CoolDownDropsTheLevelStepByStep) {
  WantedRig rig({Level(1, 0, 0, 30), Level(1, 0, 0, 20), Level(1, 0, 0, 8)});
  std::vector<int> dropped;
  for (int i = 0; i < 3; ++i) rig.wanted->wantedLevelData[i].OnLevelDropped.AddListener([&, i] { dropped.push_back(i); });
  rig.Kill();
  rig.world.RunSeconds(29);
  EXPECT_EQ(rig.wanted->currentWantedLevel, 1);
  // A kill at second 29 that does not raise the level (the next needs one more) restarts the 30 s.
  rig.wanted->wantedLevelData[1].killsRequiredToGainThisLevel = 2;
  rig.Kill();
  rig.world.RunSeconds(29);
  EXPECT_EQ(rig.wanted->currentWantedLevel, 1);
  rig.world.RunSeconds(1.2f);
  EXPECT_EQ(rig.wanted->currentWantedLevel, 0);
  EXPECT_EQ(rig.Stars(), 0);
  EXPECT_EQ(dropped, std::vector<int>{0});
  EXPECT_EQ(rig.State("currentKillCount"), 1) << "a drop leaves the count";
  // At level 0 nothing decays.
  rig.world.RunSeconds(60);
  EXPECT_EQ(rig.State("currentKillCount"), 1);

  // From level 3 down: 8 s of its own, then 8 s again (the level left), not level 2's 20 s.
  rig.wanted->wantedLevelData[1].killsRequiredToGainThisLevel = 1;
  rig.Kill(3);
  ASSERT_EQ(rig.wanted->currentWantedLevel, 3);
  rig.world.RunSeconds(8.2f);
  EXPECT_EQ(rig.wanted->currentWantedLevel, 2);
  rig.world.RunSeconds(8.2f);
  EXPECT_EQ(rig.wanted->currentWantedLevel, 1);
  EXPECT_EQ(dropped, (std::vector<int>{0, 2, 1}));
}

TEST(WantedLevelManager, AtTheTopAKillDoesNotRestartTheCoolDown) {
  WantedRig rig({Level(1, 0, 0, 10)});
  rig.Kill();
  rig.world.RunSeconds(9);
  rig.Kill();
  rig.world.RunSeconds(1.2f);
  EXPECT_EQ(rig.wanted->currentWantedLevel, 0);
}

TEST(WantedLevelManager, TwoLevelUpsRunTwoSequencesAndTheEndOfAMissionStopsTheWaitingOnes) {
  WantedRig rig({Level(1, 0, 4, 600), Level(1, 0, 8, 600)});
  rig.wanted->copGenerationWaitTime = 2;
  rig.Kill(2);  // two sequences, each creating one officer per 2 s
  EXPECT_EQ(rig.Named("Officer").size(), 2u);
  rig.world.RunSeconds(2.1f);
  EXPECT_EQ(rig.Named("Officer").size(), 4u);
  // The mission ends: the level is set to 0 from outside; waiting runs end, nothing more comes.
  rig.wanted->currentWantedLevel = 0;
  rig.world.RunSeconds(30);
  EXPECT_EQ(rig.Named("Officer").size(), 4u);
}

TEST(WantedLevelManager, WithoutAPlayerNoOfficerIsCreatedOrCounted) {
  WantedRig rig({Level(1, 0, 2, 600)});
  rig.world.engine.Destroy(rig.player);
  rig.world.Step();
  rig.Kill();
  rig.world.RunSeconds(3);
  EXPECT_TRUE(rig.Named("Officer").empty());
  EXPECT_EQ(rig.wanted->currentNumberOfCopNpcsInScene, 0);
}

TEST(WantedLevelManager, TheMusicIsTenseWhileWantedAndCalmAgainAfter) {
  WantedRig rig({Level(1, 0, 0, 5)});
  auto* music = rig.world.SpawnWith<MusicCrossfade>("Music");
  rig.wanted->music = music;
  music->tension = 0.5f;  // someone else's mood stays until the wanted level changes
  rig.world.Step();
  EXPECT_FLOAT_EQ(music->tension, 0.5f);
  rig.Kill();
  EXPECT_FLOAT_EQ(music->tension, 1);
  rig.world.RunSeconds(5.2f);
  EXPECT_FLOAT_EQ(music->tension, 0);
  // Reset from outside (a mission's end) is followed too.
  rig.Kill();
  rig.wanted->currentWantedLevel = 0;
  rig.world.Step();
  EXPECT_FLOAT_EQ(music->tension, 0);
}

// Mission 4: four stars freeze the game on the objective panel and restart objective 1; the
// cool-down afterwards completes it. In another mission the hooks do nothing.
TEST(WantedLevelManager, MissionHooksServeMissionFourOnly) {
  for (int mission : {4, 3}) {
    WantedRig rig({Level(1, 0, 0, 5), Level(1, 0, 0, 5), Level(1, 0, 0, 5), Level(1, 0, 0, 5)}, mission);
    GameObject* missionObject = rig.world.Spawn("Mission4");
    auto* level = rig.world.Add<My_Level>(missionObject);
    int assigned = 0, completed = 0;
    for (int i = 0; i < 2; ++i) {
      GameObject* o = rig.world.Spawn("Objective" + std::to_string(i), missionObject);
      auto* om = rig.world.Add<ObjectiveManager>(o);
      if (i == 1) {
        om->OnObjectiveAssigned.AddListener([&] { ++assigned; });
        om->OnObjectiveComplete.AddListener([&] { ++completed; });
      }
      level->objectives.push_back(o);
    }
    rig.wanted->my_level = level;
    rig.world.Step();
    rig.wanted->check_cool_down();
    rig.Kill(3);
    rig.wanted->check_level_4();  // level 3: too early
    EXPECT_EQ(Time::timeScale(), 1);
    rig.Kill();
    const int assignedBefore = assigned;
    rig.wanted->check_level_4();
    rig.wanted->check_cool_down();
    if (mission == 4) {
      EXPECT_EQ(Time::timeScale(), 0);
      EXPECT_TRUE(rig.wanted->is_cool_down);
      EXPECT_EQ(assigned, assignedBefore + 1) << "objective 1 starts afresh";
      EXPECT_EQ(completed, 1);
    } else {
      EXPECT_EQ(Time::timeScale(), 1);
      EXPECT_FALSE(rig.wanted->is_cool_down);
      EXPECT_EQ(assigned, assignedBefore);
      EXPECT_EQ(completed, 0);
    }
  }
}

using BadCase = BadComponentCase;

class WantedLevelBadDataTest : public BadComponentDataTest {
protected:
  void SetUp() override {
    BadComponentDataTest::SetUp();
    assets.Write("templates/Officer.json", R"({"name": "Officer"})");
  }
};

TEST_P(WantedLevelBadDataTest, FailsTheLoadNamingTheFileAndTheField) {
  ExpectTheCaseError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WantedLevelBadDataTest,
    ::testing::Values(
        BadCase{"TableShorterThanTheTopLevel",
                R"({"type": "WantedLevelManager", "fields": {"maxWantedLevel": 3, "wantedLevelData": [{}, {}]}})",
                "/objects/0/components/0/fields/wantedLevelData: maxWantedLevel is 3, so the table needs 3 "
                "entries, found 2"},
        BadCase{"OfficersWithoutTemplate",
                R"({"type": "WantedLevelManager", "fields": {"maxWantedLevel": 1, "wantedLevelData": [{"numberOfCopNpcs": 2}]}})",
                "/objects/0/components/0/fields/copNpc: wantedLevelData/0 brings officers, but there is no officer template"},
        BadCase{"CarsWithoutTemplate",
                R"({"type": "WantedLevelManager", "fields": {"copNpc": ["templates/Officer.json"],
                    "wantedLevelData": [{"numberOfCopNpcs": 2}, {"numberOfCopVehicles": 1}]}})",
                "/objects/0/components/0/fields/copVehicles: wantedLevelData/1 brings police cars, but there is no "
                "police car template"},
        BadCase{"NegativeKills",
                R"({"type": "WantedLevelManager", "fields": {"wantedLevelData": [{"killsRequiredToGainThisLevel": -1}]}})",
                "/objects/0/components/0/fields/wantedLevelData/0/killsRequiredToGainThisLevel: must lie between 0 and "
                "100000, found -1"},
        BadCase{"UnknownEntryField",
                R"({"type": "WantedLevelManager", "fields": {"wantedLevelData": [{"coolDown": 30}]}})",
                "/objects/0/components/0/fields/wantedLevelData/0/coolDown: unknown field \"coolDown\""},
        BadCase{"StartsAboveTheTop",
                R"({"type": "WantedLevelManager", "fields": {"maxWantedLevel": 1, "wantedLevelData": [{}],
                    "currentWantedLevel": 2}})",
                "/objects/0/components/0/fields/currentWantedLevel: must lie between 0 and maxWantedLevel (1), found 2"},
        BadCase{"NegativeWait", R"({"type": "WantedLevelManager", "fields": {"copGenerationWaitTime": -1}})",
                "/objects/0/components/0/fields/copGenerationWaitTime: must not be negative, found -1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
