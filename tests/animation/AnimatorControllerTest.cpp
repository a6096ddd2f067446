// Animator controller files: the sample humanoid, bad files, the cache, and references from
// scene data.
#include <gtest/gtest.h>

#include <string>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/data/AssetDatabase.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Receives the sample controller's punch events.
class AnimPunchTarget : public Component {
  CAPE_COMPONENT(AnimPunchTarget)
public:
  // The damage of each blow, in the order the events arrive, so a test can check both the number
  // and the size of the blows.
  std::vector<float> blows;
  int reloads = 0;
  void ApplyDamageToTarget(float damage) { blows.push_back(damage); }
  void Reload() { ++reloads; }
};
// Animation events name their operation as text, and these registered names are what the animator
// looks up. Renaming one here without renaming the operation in the controller file would leave
// the event with no receiver.
CAPE_REGISTER(AnimPunchTarget) {
  b.op("ApplyDamageToTarget", &AnimPunchTarget::ApplyDamageToTarget);
  b.op("Reload", &AnimPunchTarget::Reload);
}

class HumanoidControllerTest : public ::testing::Test {
protected:
  // The two string literals join at compile time, so CAPE_SOURCE_DIR must be a literal. The asset
  // folder has to be set before SpawnHumanoid, which loads by a path relative to it.
  void SetUp() override { world.UseAssets(CAPE_SOURCE_DIR "/assets"); }
  // Gives each caller a fresh animator in the same world. The controller is assigned before
  // returning, so the parameters exist by the time a test sets them and no frame has yet run.
  Animator* SpawnHumanoid() {
    Animator* a = world.Spawn("Hero")->AddComponent<Animator>();
    a->controller = LoadAnimatorController("animators/Humanoid.json");
    return a;
  }
  // Frames last 0.05 s, so running two seconds takes about 40 frames.
  test::SceneTestContext world{0.05f};
};

TEST_F(HumanoidControllerTest, HoldsThePlayerParametersStatesAndLayers) {
  auto c = LoadAnimatorController("animators/Humanoid.json");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->humanoid);
  // The list is a lower bound: the file may hold more parameters, but each of these must exist
  // with this exact kind, since game code sets them by name.
  const std::pair<const char*, AnimatorParameterKind> params[] = {
      {"OnGround", AnimatorParameterKind::Bool},       {"grapple", AnimatorParameterKind::Bool},
      {"isGliding", AnimatorParameterKind::Bool},      {"isCrawling", AnimatorParameterKind::Bool},
      {"isSprinting", AnimatorParameterKind::Bool},    {"Crouch", AnimatorParameterKind::Bool},
      {"Forward", AnimatorParameterKind::Float},       {"Turn", AnimatorParameterKind::Float},
      {"isHoldingWeapon", AnimatorParameterKind::Bool}, {"isReloading", AnimatorParameterKind::Bool},
      {"meleeAttack", AnimatorParameterKind::Trigger}, {"DriveCar", AnimatorParameterKind::Bool},
      {"DriveBike", AnimatorParameterKind::Bool},      {"CarStatus", AnimatorParameterKind::Float},
      {"BikeStatus", AnimatorParameterKind::Float},
  };
  for (auto& [name, kind] : params) {
    // FindParameter gives an index that is negative for an unknown name, so the ASSERT also guards
    // the array access after it.
    const int p = c->FindParameter(name);
    ASSERT_GE(p, 0) << name;
    EXPECT_EQ(c->parameters[p].kind, kind) << name;
  }
  // The layer count is exact, unlike the parameter and state lists. Other code addresses the
  // layers by index, as the reload test below does with layer 2.
  ASSERT_EQ(c->layers.size(), 3u) << "the base layer and the two weapon layers";
  for (const char* state : {"Grounded", "Airborne", "Crouching", "Glide", "HitReaction", "Drive Car", "Drive Bike"})
    EXPECT_GE(c->layers[0].FindState(state), 0) << state;
}

// Walks the sample controller through the game's uses of it.
TEST_F(HumanoidControllerTest, PlaysTheGamesSequences) {
  // One use of the controller: act runs before the first frame, and expected is the base layer's
  // state once two seconds have passed.
  struct Case {
    const char* name;
    std::function<void(Animator&)> act;
    const char* expected;
  };
  const Case cases[] = {
      {"leaving the ground", [](Animator& a) { a.SetBool("OnGround", false); }, "Airborne"},
      {"gliding in the air",
       [](Animator& a) {
         // Both flags are set before any frame runs. The two seconds afterwards leave time to pass
         // through a state in between.
         a.SetBool("OnGround", false);
         a.SetBool("isGliding", true);
       },
       "Glide"},
      {"crouching", [](Animator& a) { a.SetBool("Crouch", true); }, "Crouching"},
      {"grappling from anywhere",
       [](Animator& a) {
         // Crouch alone ends in "Crouching", as the case above shows, so setting it here as well
         // proves that grapple wins over it.
         a.SetBool("Crouch", true);
         a.SetBool("grapple", true);
       },
       "Grapple"},
      {"a hit played on the ground ends", [](Animator& a) { a.Play("HitReaction", 0, 0); }, "Grounded"},
      {"getting into a car",
       [](Animator& a) {
         // Play switches the state at once, but transitions are tested only when a frame runs.
         // CarStatus goes from 1 to 2 before that, so the conditions see 2.
         a.SetBool("DriveCar", true);
         a.SetFloat("CarStatus", 1);
         a.Play("Drive Car", 0, 0);
         a.SetFloat("CarStatus", 2);
       },
       "Get In Car"},
      {"on a bike",
       [](Animator& a) {
         a.SetBool("DriveBike", true);
         a.Play("Drive Bike", 0, 0);
         a.SetFloat("BikeStatus", 2);
       },
       "Sit On Bike"},
  };
  // Animators of earlier cases stay in the world and keep running. They don't disturb the result,
  // because each case reads only the animator it spawned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animator* a = SpawnHumanoid();
    c.act(*a);
    // Long enough for transitions to finish, so the check sees the state where the figure settles,
    // not one it passes through.
    world.RunSeconds(2);
    EXPECT_EQ(a->GetCurrentStateName(0), c.expected);
  }
}

TEST_F(HumanoidControllerTest, PunchCombosLandTheirBlowsThroughEvents) {
  Animator* a = SpawnHumanoid();
  // The target sits on the animator's own object, because events are delivered to the components
  // there.
  auto* target = a->gameObject().AddComponent<AnimPunchTarget>();
  a->SetTrigger("meleeAttack");
  // One frame lets a transition use up the trigger before the clock runs on. Setting the same
  // trigger again later then counts as a second attack.
  world.Step();
  world.RunSeconds(0.2f);
  EXPECT_TRUE(a->IsInState(0, "Punch1"));
  a->SetTrigger("meleeAttack");  // during the first blow: the second follows
  // Three seconds cover the rest of both punches and the return to the ground state. The exact
  // list of two blows also shows that neither event fires twice.
  world.RunSeconds(3);
  EXPECT_EQ(target->blows, (std::vector<float>{10, 10})) << "one blow per punch";
  EXPECT_EQ(a->GetCurrentStateName(0), "Grounded");
}

TEST_F(HumanoidControllerTest, ReloadEventFiresOnlyWhileTheAimLayerIsWeighted) {
  Animator* a = SpawnHumanoid();
  auto* target = a->gameObject().AddComponent<AnimPunchTarget>();
  // Only the parameter is set at first. The layer with the reload event still has the weight from
  // the file, and at that weight the event must not reach the target.
  a->SetBool("isReloading", true);
  world.RunSeconds(2);
  EXPECT_EQ(target->reloads, 0);
  a->SetLayerWeight(2, 1);
  // The count is exact: the event fires once in these 1.5 s. Changing this time, or the timing in
  // the sample controller, may change the number.
  world.RunSeconds(1.5f);
  EXPECT_EQ(target->reloads, 1);
}

// ---- Bad files -------------------------------------------------------------------------------

class ControllerFileTest : public ::testing::Test {
protected:
  // The names given to WriteProject are the build scenes that FindBuildScene looks up in the last
  // test. The scene files themselves are written there, as scenes/<name>.json.
  void SetUp() override {
    assets.WriteProject({"Good", "Missing", "Broken"});
    world.UseAssets(assets.dir);
  }
  // Declared before the world, so it is built first and destroyed last: the folder outlives the
  // engine that reads from it.
  test::TempAssets assets;
  test::SceneTestContext world;
};

// A state with nothing wrong in it, for cases whose fault lies in the layer around it. It carries
// no comma, so it can be joined into a list.
constexpr const char* kGoodState = R"({"name": "Idle", "length": 1})";

TEST_F(ControllerFileTest, BadFilesNameTheFileAndThePlace) {
  // One bad file: where must match exactly and is a path into the JSON, or line and column when
  // the text can't be parsed. An empty where means the root. The says text only has to occur
  // somewhere in the message.
  struct Case {
    const char* name;
    std::string text;
    const char* where;
    const char* says;
  };
  // Declares one bool and one float, so the cases can use either with a condition that doesn't
  // fit. There are no outer braces, because the text is spliced into an object.
  const std::string p = R"("parameters": [{"name": "On", "kind": "bool"}, {"name": "Speed", "kind": "float"}])";
  // Wraps states in a complete file with a single layer. The extra text goes right after the
  // layer's name, so it has to begin with a comma.
  auto layer = [&](const std::string& states, const std::string& extra = "") {
    return "{" + p + R"(, "layers": [{"name": "Base")" + extra + R"(, "states": [)" + states + "]}]}";
  };
  // The first text breaks off at its 13th character, the brace that follows "[", and columns count
  // from 1. The "unknown key" text also lacks "layers", so it fixes an order too: the unknown key
  // is reported before the absent one.
  const Case cases[] = {
      {"malformed JSON", R"({"layers": [})", "line 1, column 13", "malformed JSON"},
      {"not an object", "[]", "", "expected an animator controller object"},
      {"no layers", "{" + p + "}", "/layers", "missing"},
      {"unknown key", R"({"layer": []})", "/layer", "unknown key \"layer\""},
      {"bad parameter kind", R"({"parameters": [{"name": "x", "kind": "double"}], "layers": []})", "/parameters/0/kind",
       "unknown parameter kind \"double\""},
      {"parameter without a kind", R"({"parameters": [{"name": "x"}], "layers": []})", "/parameters/0/kind", "missing"},
      {"default of the wrong kind", R"({"parameters": [{"name": "x", "kind": "int", "default": 0.5}], "layers": []})",
       "/parameters/0/default", "whole number"},
      {"parameter twice", R"({"parameters": [{"name": "x", "kind": "int"}, {"name": "x", "kind": "bool"}], "layers": []})",
       "/parameters/1/name", "appears twice"},
      {"unknown parameter in a condition",
       layer(R"({"name": "Idle", "length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Jump", "mode": "true"}]}]})"),
       "/layers/0/states/0/transitions/0/conditions/0/parameter", "unknown parameter \"Jump\""},
      {"mode that does not fit the kind",
       layer(R"({"name": "Idle", "length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "On", "mode": "greater", "threshold": 1}]}]})"),
       "/layers/0/states/0/transitions/0/conditions/0/mode", "does not fit the bool parameter \"On\""},
      {"comparison without a threshold",
       layer(R"({"name": "Idle", "length": 1, "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "less"}]}]})"),
       "/layers/0/states/0/transitions/0/conditions/0/threshold", "missing"},
      {"transition to a missing state",
       layer(R"({"name": "Idle", "length": 1, "transitions": [{"to": "Run", "hasExitTime": true}]})"),
       "/layers/0/states/0/transitions/0/to", "no state \"Run\""},
      {"any-state transition to a missing state", layer(kGoodState, R"(, "anyState": [{"to": "Hit", "hasExitTime": true}])"),
       "/layers/0/anyState/0/to", "no state \"Hit\""},
      {"missing default state", layer(kGoodState, R"(, "defaultState": "Run")"), "/layers/0/defaultState",
       "no state \"Run\""},
      {"transition that can never fire", layer(R"({"name": "Idle", "length": 1, "transitions": [{"to": "Idle"}]})"),
       "/layers/0/states/0/transitions/0", "needs conditions or an exit time"},
      {"state twice", layer(std::string(kGoodState) + ", " + kGoodState), "/layers/0/states/1/name", "appears twice"},
      {"zero length", layer(R"({"name": "Idle", "length": 0})"), "/layers/0/states/0/length", "out of range"},
      {"speed parameter of the wrong kind", layer(R"({"name": "Idle", "length": 1, "speedParameter": "On"})"),
       "/layers/0/states/0/speedParameter", "is a bool, expected a float"},
      {"unknown pose", layer(R"({"name": "Idle", "length": 1, "pose": "Wave"})"), "/layers/0/states/0/pose",
       "unknown pose \"Wave\""},
      {"unknown bone", R"({"poses": {"Wave": [{"time": 0, "bones": {"Tail": [0, 0, 0]}}]}, "layers": []})",
       "/poses/Wave/0/bones/Tail", "unknown bone \"Tail\""},
      {"blend thresholds out of order",
       R"({"parameters": [{"name": "F", "kind": "float"}], "poses": {"A": [], "B": []}, "layers": [{"name": "L", "states": [
           {"name": "Move", "blend": {"parameter": "F", "motions": [{"pose": "A", "threshold": 1, "length": 1},
                                                                   {"pose": "B", "threshold": 0, "length": 1}]}}]}]})",
       "/layers/0/states/0/blend/motions/1/threshold", "must rise"},
      {"event time past the end",
       layer(R"({"name": "Idle", "length": 1, "events": [{"time": 1.5, "operation": "Ping"}]})"),
       "/layers/0/states/0/events/0/time", "out of range"},
      {"event argument of no kind",
       layer(R"({"name": "Idle", "length": 1, "events": [{"time": 0.5, "operation": "Ping", "argument": [1]}]})"),
       "/layers/0/states/0/events/0/argument", "expected a bool, number or string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = assets.Write("animators/Bad.json", c.text);
    // All cases write to the same path and controllers are cached by path, so the cache is emptied
    // to make the loader read the new text.
    world.engine.GetSystem<AnimationSystem>()->ClearControllerCache();
    try {
      LoadAnimatorController("animators/Bad.json");
      // Reaching this line means that the bad file was accepted. ADD_FAILURE records it without
      // stopping, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.where(), c.where);
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST_F(ControllerFileTest, LoadsEachFileOnce) {
  assets.Write("animators/A.json", R"({"layers": [{"name": "L", "states": [{"name": "S", "length": 1}]}]})");
  auto first = LoadAnimatorController("animators/A.json");
  // Another spelling of the same path. It must lead to the same cache entry, so the check below
  // compares the asset pointers and not their contents.
  auto again = LoadAnimatorController("animators/./A.json");
  EXPECT_EQ(first.asset, again.asset);
  EXPECT_EQ(first->assetName, "animators/A.json");
}

// ---- In scene data ---------------------------------------------------------------------------

TEST_F(ControllerFileTest, SceneDataRefersToControllersByPath) {
  // The default of true differs from a bool's usual false, so GetBool("On") further down proves
  // that the file's default was applied.
  assets.Write("animators/A.json", R"({"parameters": [{"name": "On", "kind": "bool", "default": true}],
      "layers": [{"name": "L", "states": [{"name": "S", "length": 1, "loop": true}]}]})");
  assets.Write("animators/Broken.json", R"({"layers": [{"name": "L", "states": [{"name": "S", "length": -1}]}]})");
  // Inserts the controller value as raw JSON, so callers supply the quotes themselves. The speed
  // and root motion values are there to show that fields after the controller are read too.
  auto scene = [](const char* controller) {
    return std::string(R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "fields": {"controller": )") +
           controller + R"(, "speed": 2, "applyRootMotion": true}}]}]})";
  };
  assets.Write("scenes/Good.json", scene("\"animators/A.json\""));
  // The full path is kept because a reference to a file that doesn't exist is reported against the
  // scene that holds it.
  const std::string missing = assets.Write("scenes/Missing.json", scene("\"animators/Nope.json\""));
  assets.Write("scenes/Broken.json", scene("\"animators/Broken.json\""));
  auto& sm = world.engine.scenes();

  sm.LoadSceneNow(*sm.FindBuildScene("Good"));
  Animator* a = world.engine.FindObject("/Hero")->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->controller->assetName, "animators/A.json");
  EXPECT_FLOAT_EQ(a->speed, 2);
  EXPECT_TRUE(a->applyRootMotion);
  EXPECT_TRUE(a->GetBool("On"));
  // At speed 2 a state of length 1 moves on by twice the frame time in one frame.
  world.Step();
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2 * world.dt);

  try {
    sm.LoadSceneNow(*sm.FindBuildScene("Missing"));
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    EXPECT_EQ(e.file(), missing);
    EXPECT_EQ(e.where(), "/objects/0/components/0/fields/controller");
    EXPECT_NE(e.message().find("no animator controller file \"animators/Nope.json\""), std::string::npos) << e.what();
  }
  try {
    // This controller exists but its length of -1 is refused, so the error names the controller
    // file and the place inside it, not the scene's field.
    sm.LoadSceneNow(*sm.FindBuildScene("Broken"));
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    EXPECT_NE(e.file().find("animators/Broken.json"), std::string::npos);
    EXPECT_EQ(e.where(), "/layers/0/states/0/length") << "errors inside the controller name its own place";
  }
}

}  // namespace
}  // namespace cape
