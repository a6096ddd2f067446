// Objectives about things of the world: following a moving target, and the report once every
// target is down.
#include <gtest/gtest.h>

#include "missions/ObjectiveTarget.h"
#include "tests/combat/CombatRig.h"

namespace cape::test {
namespace {

// Watches damageable targets through an ObjectiveTarget and counts its reports. Target places a
// DamageProbe and adds it to the watched list, the tests then change health or position directly,
// and the component reacts during the following step.
struct TargetRig {
  SceneTestContext world;
  GameObject* objective = world.Spawn("Objective");
  ObjectiveTarget* watch = world.Add<ObjectiveTarget>(objective);
  int reports = 0;
  TargetRig() { watch->OnTargetsDown.AddListener([this] { ++reports; }); }
  DamageProbe* Target(const std::string& name, Vec3 at) {
    GameObject* o = world.Spawn(name);
    o->transform().setPosition(at);
    watch->targets.push_back(o);
    return world.Add<DamageProbe>(o);
  }
};

// A target counts as down at zero health or less, so -5 qualifies and 0.01 does not, and a removed
// one counts whatever health it had. Three steps follow the change so that a repeated report would
// show.
TEST(ObjectiveTarget, ReportsOnceWhenEveryTargetIsDownOrGone) {
  // What happens to targets A and B before the next frames, and whether the objective reports.
  struct Case {
    const char* what;
    float healthA, healthB;
    bool destroyA;
    int reports;
  } cases[] = {
      {"both standing", 100, 100, false, 0},
      {"one down", 0, 100, false, 0},
      {"both down", 0, -5, false, 1},
      {"one removed, one down", 100, 0, true, 1},
      {"a scratch is not down", 0.01f, 0, false, 0},
  };
  for (const Case& c : cases) {
    TargetRig rig;
    DamageProbe* a = rig.Target("A", Vec3(0));
    DamageProbe* b = rig.Target("B", Vec3(0));
    // Lets the objective see both targets standing before anything changes.
    rig.world.Step();
    a->health = c.healthA;
    b->health = c.healthB;
    if (c.destroyA) Destroy(&a->gameObject());
    rig.world.Step(3);
    EXPECT_EQ(rig.reports, c.reports) << c.what;
  }
}

// An empty list must not pass as "all down".
TEST(ObjectiveTarget, AnObjectiveWithoutTargetsNeverReports) {
  TargetRig rig;
  rig.world.Step(3);
  EXPECT_EQ(rig.reports, 0);
}

TEST(ObjectiveTarget, EachActivationMayReportAgain) {
  TargetRig rig;
  rig.Target("A", Vec3(0))->health = 0;
  rig.world.Step(2);
  rig.objective->SetActive(false);
  rig.world.Step();
  rig.objective->SetActive(true);
  rig.world.Step(2);
  EXPECT_EQ(rig.reports, 2);
}

TEST(ObjectiveTarget, FollowsTheFirstTargetStillStanding) {
  TargetRig rig;
  DamageProbe* a = rig.Target("A", Vec3(5, 0, 0));
  DamageProbe* b = rig.Target("B", Vec3(0, 0, 9));
  rig.world.Step();
  EXPECT_EQ(rig.objective->transform().position(), Vec3(5, 0, 0));
  a->transform().setPosition(Vec3(6, 1, 0));  // it drives on
  rig.world.Step();
  EXPECT_EQ(rig.objective->transform().position(), Vec3(6, 1, 0));
  a->health = 0;
  rig.world.Step();
  EXPECT_EQ(rig.objective->transform().position(), Vec3(0, 0, 9));
  // The target falls and moves before the same step, so the objective must ignore the new place
  // and keep the last one it followed.
  b->health = 0;
  b->transform().setPosition(Vec3(1, 1, 1));
  rig.world.Step();  // all down: it stays where the last one fell
  EXPECT_EQ(rig.objective->transform().position(), Vec3(0, 0, 9));

  // With following off, the objective stays at the origin, where it was spawned.
  TargetRig still;
  still.watch->followTargets = false;
  still.Target("A", Vec3(5, 0, 0));
  still.world.Step();
  EXPECT_EQ(still.objective->transform().position(), Vec3(0));
}

}  // namespace
}  // namespace cape::test
