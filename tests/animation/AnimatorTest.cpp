// The animator at run time: transitions, exit times, triggers, events, Play, layers, poses,
// the IK pass, freezing, and taking the controller away.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/data/Dump.h"
#include "platform/data/ProjectSettings.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Builds a controller straight from text, without the asset folder or the cache. The second
// argument becomes its asset name, which the dump test at the end expects to see.
std::shared_ptr<const AnimatorController> Controller(const std::string& json) {
  return AnimatorController::FromJson(Json::parse(json), "test.json");
}

// Counts the log lines that contain the text, at most once per line. The log covers the whole life
// of the engine, so a count of 1 after repeated calls proves that the warning isn't repeated.
int CountLog(Engine& e, const std::string& part) {
  const auto& lines = e.log().lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

// Receives animation events: records "<op>:<argument>" in order.
class AnimEventSink : public Component {
  CAPE_COMPONENT(AnimEventSink)
public:
  std::vector<std::string> got;
  // The cast drops any fraction, which loses nothing here because the marks used in these tests
  // are whole numbers.
  void Mark(float v) { got.push_back("Mark:" + std::to_string(static_cast<int>(v))); }
  void Count(int v) { got.push_back("Count:" + std::to_string(v)); }
  void Say(const std::string& s) { got.push_back("Say:" + s); }
  void Ping() { got.push_back("Ping"); }
  // An empty clip reference is recorded as "none", so a clip that failed to resolve would show up
  // in the list instead of crashing the sink.
  void Sound(AudioClipRef clip) { got.push_back("Sound:" + (clip ? clip->name : std::string("none"))); }
};
// The parameter type of each method decides how an event's argument is converted: the same JSON
// number reaches Mark as a float and Count as a rounded int.
CAPE_REGISTER(AnimEventSink) {
  b.op("Mark", &AnimEventSink::Mark);
  b.op("Count", &AnimEventSink::Count);
  b.op("Say", &AnimEventSink::Say);
  b.op("Ping", &AnimEventSink::Ping);
  b.op("Sound", &AnimEventSink::Sound);
}

// A component without any operation, placed before the sink to show that events skip it.
class AnimBystander : public Component {
  CAPE_COMPONENT(AnimBystander)
};
CAPE_REGISTER(AnimBystander) {}

// Records the IK pass and sets the look-at from inside it.
class AnimIKProbe : public Component {
  CAPE_COMPONENT(AnimIKProbe)
public:
  // Both lists grow by one entry per call, so together they show which layers ran the pass, in
  // what order, and what inIKPass said each time.
  std::vector<int> layers;
  std::vector<bool> inPass;
  // Tests change these between frames. They are read again on each call, so a new value takes
  // effect in the next frame.
  float weight = 1, body = 0, clamp = 0;
  Vec3 target{0, 0, 0};
  // Sets the look-at anew in every pass, because the animator accepts it only there. The Animator
  // must be on the same object: the pointer is used without a check.
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    Animator* a = GetComponent<Animator>();
    inPass.push_back(a->inIKPass());
    a->SetLookAtWeight(weight, body, 1, 0, clamp);
    a->SetLookAtPosition(target);
  }
};
CAPE_REGISTER(AnimIKProbe) {}

// World with 0.25 s frames: normalised steps of a 1 s state are exact in binary.
class AnimatorTest : public ::testing::Test {
protected:
  test::SceneTestContext world{0.25f};

  // The controller is in place when this returns, so tests can set parameters, read states or
  // fetch bones before the first frame. Repeated calls in a test add further figures to the same
  // world.
  Animator* Spawn(const std::string& json, const std::string& name = "Figure") {
    GameObject* o = world.Spawn(name);
    Animator* a = o->AddComponent<Animator>();
    a->controller = AnimatorControllerRef{Controller(json)};
    return a;
  }
};

// ---- Transitions ---------------------------------------------------------------------------

constexpr const char* kParams = R"(
  "parameters": [{"name": "b", "kind": "bool"}, {"name": "f", "kind": "float"},
                 {"name": "i", "kind": "int"}, {"name": "t", "kind": "trigger"}])";

// The transition has neither a duration nor an exit time, so the condition alone decides it, and a
// single frame is enough to arrive in "End".
std::string OneTransition(const std::string& condition) {
  return std::string("{") + kParams + R"(, "layers": [{"name": "L", "states": [
      {"name": "Start", "length": 1, "loop": true,
       "transitions": [{"to": "End", "conditions": [)" + condition + R"(]}]},
      {"name": "End", "length": 1, "loop": true}]}]})";
}

TEST_F(AnimatorTest, EachConditionKindDecidesTheTransition) {
  // One condition, the parameter values set before the frame, and whether the figure should leave
  // "Start".
  struct Case {
    const char* condition;
    std::function<void(Animator&)> set;
    bool moves;
  };
  // Leaves the parameters at their defaults, false and 0. That is why "false" and "notEqual 3"
  // already pass with it.
  auto none = [](Animator&) {};
  // Each mode is tried once where it holds and once where it doesn't. For "greater" and "less" the
  // failing value is the threshold itself, so 0.5 against 0.5 shows that both comparisons are
  // strict.
  const Case cases[] = {
      {R"({"parameter": "b", "mode": "true"})", [](Animator& a) { a.SetBool("b", true); }, true},
      {R"({"parameter": "b", "mode": "true"})", none, false},
      {R"({"parameter": "b", "mode": "false"})", none, true},
      {R"({"parameter": "b", "mode": "false"})", [](Animator& a) { a.SetBool("b", true); }, false},
      {R"({"parameter": "f", "mode": "greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.6f); }, true},
      {R"({"parameter": "f", "mode": "greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.5f); }, false},
      {R"({"parameter": "f", "mode": "less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.4f); }, true},
      {R"({"parameter": "f", "mode": "less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("f", 0.5f); }, false},
      {R"({"parameter": "f", "mode": "equals", "threshold": 2})", [](Animator& a) { a.SetFloat("f", 2); }, true},
      {R"({"parameter": "f", "mode": "equals", "threshold": 2})", [](Animator& a) { a.SetFloat("f", 2.5f); }, false},
      {R"({"parameter": "f", "mode": "notEqual", "threshold": 2})", [](Animator& a) { a.SetFloat("f", 3); }, true},
      {R"({"parameter": "f", "mode": "notEqual", "threshold": 2})", [](Animator& a) { a.SetFloat("f", 2); }, false},
      {R"({"parameter": "i", "mode": "greater", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 4); }, true},
      {R"({"parameter": "i", "mode": "greater", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 3); }, false},
      {R"({"parameter": "i", "mode": "less", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 2); }, true},
      {R"({"parameter": "i", "mode": "less", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 3); }, false},
      {R"({"parameter": "i", "mode": "equals", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 3); }, true},
      {R"({"parameter": "i", "mode": "equals", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 4); }, false},
      {R"({"parameter": "i", "mode": "notEqual", "threshold": 3})", none, true},
      {R"({"parameter": "i", "mode": "notEqual", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 3); }, false},
      {R"({"parameter": "t", "mode": "trigger"})", [](Animator& a) { a.SetTrigger("t"); }, true},
      {R"({"parameter": "t", "mode": "trigger"})", none, false},
      {R"({"parameter": "t", "mode": "trigger"})", [](Animator& a) { a.SetTrigger("t"); a.ResetTrigger("t"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    Animator* a = Spawn(OneTransition(c.condition));
    c.set(*a);
    world.Step();
    EXPECT_EQ(a->GetCurrentStateName(0), c.moves ? "End" : "Start");
  }
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionUsesIt) {
  // A needs the trigger and the bool together, while B needs only the trigger. A trigger left over
  // from the first move would therefore carry the figure straight back out of B.
  Animator* a = Spawn(std::string("{") + kParams + R"(, "layers": [{"name": "L", "states": [
      {"name": "A", "length": 1, "loop": true, "transitions": [{"to": "B", "conditions": [
          {"parameter": "t", "mode": "trigger"}, {"parameter": "b", "mode": "true"}]}]},
      {"name": "B", "length": 1, "loop": true, "transitions": [{"to": "A", "conditions": [
          {"parameter": "t", "mode": "trigger"}]}]}]}]})");
  a->SetTrigger("t");
  world.Step(3);  // the gate is closed: the trigger stays set
  EXPECT_EQ(a->GetCurrentStateName(0), "A");
  // GetBool on a trigger tells whether it is still pending. Testing a transition that doesn't fire
  // must leave it so.
  EXPECT_TRUE(a->GetBool("t"));
  a->SetBool("b", true);
  world.Step();
  EXPECT_EQ(a->GetCurrentStateName(0), "B");
  EXPECT_FALSE(a->GetBool("t")) << "the transition that fired consumes its trigger";
  world.Step(2);  // so B's own trigger transition has nothing to fire on
  EXPECT_EQ(a->GetCurrentStateName(0), "B");
}

TEST_F(AnimatorTest, ExitTimeOfANonLoopingStateHoldsOnceReached) {
  Animator* a = Spawn(R"({"layers": [{"name": "L", "states": [
      {"name": "Punch", "length": 1, "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 0.75}]},
      {"name": "Idle", "length": 1, "loop": true}]}]})");
  // Transitions are tested before the time moves on. The third frame tests 0.5 and then advances
  // to 0.75, so the exit time is reached but only seen by the fourth frame.
  world.Step(3);
  EXPECT_EQ(a->GetCurrentStateName(0), "Punch");
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  world.Step();
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorTest, ExitTimeOfALoopingStateOpensOncePerLoop) {
  Animator* a = Spawn(std::string("{") + kParams + R"(, "layers": [{"name": "L", "states": [
      {"name": "Loop", "length": 1, "loop": true, "transitions": [
          {"to": "End", "hasExitTime": true, "exitTime": 0.5, "conditions": [{"parameter": "b", "mode": "true"}]}]},
      {"name": "End", "length": 1, "loop": true}]}]})");
  world.Step(3);  // t = 0.75: the 0.5 mark has just gone by with the condition false
  // In a looping state the exit time is a moment to be crossed, not a limit to be past. At 0.75
  // the chance of this loop is gone, and the next is at 0.5 of the second loop, which is 1.5.
  a->SetBool("b", true);
  world.Step(3);  // t = 1.5 reached, but the transition is only tested against it next frame
  EXPECT_EQ(a->GetCurrentStateName(0), "Loop");
  world.Step();
  EXPECT_EQ(a->GetCurrentStateName(0), "End");
}

TEST_F(AnimatorTest, AnyStateComesFirstAndRestartsOnlyWhenAllowed) {
  for (bool self : {false, true}) {
    SCOPED_TRACE(self ? "may restart itself" : "may not restart itself");
    // The any-state transition and Idle's own wait for the same condition, so both could fire in
    // the first frame and their order decides where the figure goes.
    Animator* a = Spawn(std::string("{") + kParams + R"(, "layers": [{"name": "L",
        "anyState": [{"to": "Hit", "canTransitionToSelf": )" + (self ? "true" : "false") +
                        R"(, "conditions": [{"parameter": "b", "mode": "true"}]}],
        "states": [
          {"name": "Idle", "length": 1, "loop": true, "transitions": [
              {"to": "Other", "conditions": [{"parameter": "b", "mode": "true"}]}]},
          {"name": "Other", "length": 1, "loop": true},
          {"name": "Hit", "length": 1, "loop": true}]}]})");
    a->SetBool("b", true);
    world.Step();
    EXPECT_EQ(a->GetCurrentStateName(0), "Hit") << "the any-state transition wins over the state's own";
    world.Step(2);
    EXPECT_EQ(a->GetCurrentStateName(0), "Hit");
    // Entering a state and advancing it happen in the same frame. Without self-transitions three
    // frames add up to 0.75. With them the condition, still true, restarts "Hit" each frame, so
    // only the last 0.25 remains.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, self ? 0.25f : 0.75f);
  }
}

TEST_F(AnimatorTest, CrossfadeKeepsTheSourceCurrentUntilItEnds) {
  // The fade of 0.5 takes two frames, and the offset makes B start a quarter of the way in.
  Animator* a = Spawn(std::string("{") + kParams + R"(, "layers": [{"name": "L", "states": [
      {"name": "A", "length": 1, "loop": true, "transitions": [
          {"to": "B", "duration": 0.5, "offset": 0.25, "conditions": [{"parameter": "b", "mode": "true"}]}]},
      {"name": "B", "length": 2, "loop": true}]}]})");
  a->SetBool("b", true);
  world.Step();
  // Halfway through the fade A still counts as the current state, and B can be reached only
  // through the "next" calls.
  EXPECT_EQ(a->GetCurrentStateName(0), "A");
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "B");
  world.Step();
  // The second frame completes the fade. B becomes the current state and keeps the time it
  // gathered as the target, without starting over.
  EXPECT_FALSE(a->IsInTransition(0));
  const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.name, "B");
  // Started at 0.25 and played 0.5 s of a 2 s state during the fade.
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
}

// ---- Time ----------------------------------------------------------------------------------

TEST_F(AnimatorTest, BlendLengthAndSpeedParameterSetTheRate) {
  // The blend state has no length of its own: it comes from its motions, weighted by where Forward
  // lies between their thresholds. The state's speed and the Rate parameter multiply.
  Animator* a = Spawn(R"({"parameters": [{"name": "Forward", "kind": "float"}, {"name": "Rate", "kind": "float", "default": 1}],
      "poses": {"Idle": [{"time": 0, "bones": {}}], "Walk": [{"time": 0, "bones": {}}]},
      "layers": [{"name": "L", "states": [
        {"name": "Move", "loop": true, "speed": 2, "speedParameter": "Rate",
         "blend": {"parameter": "Forward", "motions": [
            {"pose": "Idle", "threshold": 0, "length": 2}, {"pose": "Walk", "threshold": 0.5, "length": 1}]}}]}]})");
  a->SetFloat("Forward", 0.25f);  // half Idle, half Walk: 1.5 s
  a->SetFloat("Rate", 1.5f);      // with the state speed of 2: 3x
  // Length and speed follow the parameters at once, before any frame has run.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1.5f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speed, 3.0f);
  world.Step();
  // A frame of 0.25 s at triple speed plays 0.75 s, half of the 1.5 s length, so the expected
  // value is 0.5.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f * 3.0f / 1.5f);
}

TEST_F(AnimatorTest, NothingAdvancesWhileFrozen) {
  struct Case {
    const char* name;
    // Both take the world as well as the animator, since the time scale belongs to the engine and
    // not to the figure.
    std::function<void(Animator&, test::SceneTestContext&)> freeze, thaw;
  };
  const Case cases[] = {
      {"animator disabled", [](Animator& a, auto&) { a.set_enabled(false); }, [](Animator& a, auto&) { a.set_enabled(true); }},
      {"object inactive", [](Animator& a, auto&) { a.gameObject().SetActive(false); },
       [](Animator& a, auto&) { a.gameObject().SetActive(true); }},
      {"time scale 0", [](Animator&, auto& w) { w.engine.time().timeScale = 0; },
       [](Animator&, auto& w) { w.engine.time().timeScale = 1; }},
      {"animator speed 0", [](Animator& a, auto&) { a.speed = 0; }, [](Animator& a, auto&) { a.speed = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The event at 0.6 lies just past the 0.5 where the figure is frozen. If even one frozen frame
    // advanced it, the event would fire too early.
    Animator* a = Spawn(R"({"layers": [{"name": "L", "states": [
        {"name": "Run", "length": 1, "loop": true, "events": [{"time": 0.6, "operation": "Ping"}]}]}]})");
    auto* sink = a->gameObject().AddComponent<AnimEventSink>();
    world.Step(2);
    c.freeze(*a, world);
    world.Step(4);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_TRUE(sink->got.empty());
    // Thawing also cleans up for the next case: the world is shared, and a time scale left at 0
    // would stop the later figures as well.
    c.thaw(*a, world);
    // The figure goes on from 0.5 and doesn't restart, even after being disabled or inactive. The
    // step to 0.75 crosses 0.6, so the event held back now fires once.
    world.Step();
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    EXPECT_EQ(sink->got, std::vector<std::string>{"Ping"});
  }
}

TEST_F(AnimatorTest, UnscaledModeAnimatesThroughTimeScaleZero) {
  Animator* a = Spawn(R"({"layers": [{"name": "L", "states": [{"name": "Bars", "length": 1}]}]})");
  // The frame still lasts 0.25 s of unscaled time, so two frames bring the one-second state to 0.5
  // although the time scale is 0.
  a->updateMode = AnimatorUpdateMode::UnscaledTime;
  world.engine.time().timeScale = 0;
  world.Step(2);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

// ---- Events --------------------------------------------------------------------------------

constexpr const char* kEventStates = R"({"layers": [{"name": "L", "states": [
    {"name": "Once", "length": 1, "events": [
        {"time": 0, "operation": "Mark", "argument": 0}, {"time": 0.5, "operation": "Mark", "argument": 50},
        {"time": 1, "operation": "Mark", "argument": 100}]},
    {"name": "Loop", "length": 1, "loop": true, "events": [
        {"time": 0, "operation": "Mark", "argument": 0}, {"time": 0.5, "operation": "Mark", "argument": 50}]}]}]})";

TEST_F(AnimatorTest, EventsFireOncePerCrossing) {
  Animator* a = Spawn(kEventStates);
  auto* sink = a->gameObject().AddComponent<AnimEventSink>();
  // The mark at 0 fires in the first frame and the one at 1 when the end is reached. The second
  // that follows adds nothing, because the state holds at its end.
  world.Step(8);  // two seconds of a one-second state that does not loop
  EXPECT_EQ(sink->got, (std::vector<std::string>{"Mark:0", "Mark:50", "Mark:100"}));

  sink->got.clear();
  a->Play("Loop", 0, 0);
  // The time reached at the end of a frame belongs to that frame, so the mark at 2.5 is included:
  // the six marks are at 0, 0.5, 1, 1.5, 2 and 2.5.
  world.Step(10);  // 0 .. 2.5: the start, two wraps, and the half marks in between
  EXPECT_EQ(sink->got, (std::vector<std::string>{"Mark:0", "Mark:50", "Mark:0", "Mark:50", "Mark:0", "Mark:50"}));

  sink->got.clear();
  // The explicit time of 0 matters: without it Play would leave the state running from where it
  // is.
  a->Play("Loop", 0, 0);
  a->Advance(2.5f);  // one long step passes every mark, in order
  EXPECT_EQ(sink->got, (std::vector<std::string>{"Mark:0", "Mark:50", "Mark:0", "Mark:50", "Mark:0", "Mark:50"}));
}

TEST_F(AnimatorTest, EventsReachTheFirstEnabledComponentWithTheOperation) {
  // Five of the seven events can be delivered. The number 3 doesn't fit Say's string, and no
  // component has an operation called "Nobody".
  Animator* a = Spawn(R"({"layers": [{"name": "L", "states": [
      {"name": "S", "length": 1, "loop": true, "events": [
          {"time": 0.1, "operation": "Mark", "argument": 7}, {"time": 0.2, "operation": "Count", "argument": 2.6},
          {"time": 0.3, "operation": "Say", "argument": "hi"}, {"time": 0.4, "operation": "Ping", "argument": true},
          {"time": 0.6, "operation": "Say", "argument": 3}, {"time": 0.7, "operation": "Nobody"},
          {"time": 0.8, "operation": "Sound", "argument": "synth:reload"}]}]}]})");
  GameObject& o = a->gameObject();
  // The order of adding is the order of the search. The bystander has no operation and the next
  // sink is disabled, so the events fall to the third component, and the fourth must get nothing.
  o.AddComponent<AnimBystander>();
  auto* off = o.AddComponent<AnimEventSink>();
  off->set_enabled(false);
  auto* first = o.AddComponent<AnimEventSink>();
  auto* second = o.AddComponent<AnimEventSink>();
  world.Step(8);  // two loops
  // Times 0.1 and 0.2 fall into the same frame and still arrive in the order of their times. The
  // Count argument of 2.6 arrives as 3.
  const std::vector<std::string> once = {"Mark:7", "Count:3", "Say:hi", "Ping", "Sound:synth:reload"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(first->got, twice) << "ints widen to floats, floats round to ints, clips come by name, an unused argument is dropped";
  EXPECT_TRUE(off->got.empty());
  EXPECT_TRUE(second->got.empty());
  // Two loops raise each problem twice, but each is logged only once, so a looping state can't
  // flood the log.
  EXPECT_EQ(CountLog(world.engine, "\"Nobody\" has no receiver"), 1);
  EXPECT_EQ(CountLog(world.engine, "argument does not fit"), 1);
}

TEST_F(AnimatorTest, EventsOnALayerOfWeightZeroDoNotFire) {
  Animator* a = Spawn(R"({"layers": [
      {"name": "Base", "states": [{"name": "Idle", "length": 1, "loop": true}]},
      {"name": "Upper", "weight": 0, "states": [
          {"name": "Wave", "length": 1, "loop": true, "events": [{"time": 0.5, "operation": "Ping"}]}]}]})");
  auto* sink = a->gameObject().AddComponent<AnimEventSink>();
  // Four frames take the layer through one whole loop, past the mark at 0.5.
  world.Step(4);
  EXPECT_TRUE(sink->got.empty());
  // Any weight above 0 is enough for events, and they are not scaled by it. The single "Ping" also
  // shows that the mark passed at weight 0 isn't delivered afterwards.
  a->SetLayerWeight(1, 0.2f);
  world.Step(4);
  EXPECT_EQ(sink->got, std::vector<std::string>{"Ping"});
}

// ---- Play ----------------------------------------------------------------------------------

TEST_F(AnimatorTest, PlayJumpsAtOnceAndRestartsOnlyWhenAskedTo) {
  // The event at 0 of "Hit" tells a real restart from a state that merely goes on playing.
  Animator* a = Spawn(R"({"layers": [
      {"name": "Base", "states": [{"name": "Idle", "length": 1, "loop": true},
                                  {"name": "Hit", "length": 1, "events": [{"time": 0, "operation": "Ping"}]}]},
      {"name": "Arms", "states": [{"name": "Rest", "length": 1}, {"name": "Wave", "length": 2}]}]})");
  auto* sink = a->gameObject().AddComponent<AnimEventSink>();
  // Starting at 0.5 skips the event at 0, so this Play adds no "Ping" to the list checked below.
  a->Play("Hit", 0, 0.5f);
  EXPECT_EQ(a->GetCurrentStateName(0), "Hit") << "visible before the animation step";
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  world.Step();
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);

  a->Play("Hit");  // already playing: keeps its time
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  a->Play("Hit", 0, 0);  // from the start: the event at 0 fires again
  world.Step();
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  // Three Play calls on "Hit" and a single "Ping": only the one that started from 0 passed the
  // event.
  EXPECT_EQ(sink->got, std::vector<std::string>{"Ping"});
  // Restart takes the layer and a time but no state name, and like Play it takes effect before the
  // next frame.
  a->Restart(0, 0.5f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

  a->Play("Wave");  // layer -1: the first layer that has it
  EXPECT_EQ(a->GetCurrentStateName(1), "Wave");
  EXPECT_EQ(a->GetCurrentStateName(0), "Hit");

  // An unknown state leaves the layer as it was. Asking twice shows that the warning is given only
  // once per name.
  a->Play("Nope", 0, 0);
  a->Play("Nope", 0, 0);
  EXPECT_EQ(a->GetCurrentStateName(0), "Hit");
  EXPECT_EQ(CountLog(world.engine, "no state \"Nope\""), 1);
}

TEST_F(AnimatorTest, UnknownParametersDoNothingAndWarnOnce) {
  Animator* a = Spawn(std::string("{") + kParams + R"(, "layers": [{"name": "L", "states": [{"name": "S", "length": 1}]}]})");
  a->SetBool("missing", true);
  a->SetBool("missing", true);
  // Reading an unknown parameter gives false and shares the warning with the two writes, so three
  // calls leave one log line.
  EXPECT_FALSE(a->GetBool("missing"));
  // A write of the wrong kind is dropped rather than converted: 3 doesn't turn the bool to true.
  a->SetFloat("b", 3);  // b is a bool
  EXPECT_FALSE(a->GetBool("b"));
  EXPECT_FLOAT_EQ(a->GetFloat("b"), 0);
  EXPECT_EQ(CountLog(world.engine, "no parameter \"missing\""), 1);
  // The write and the read with the wrong kind report the same text, so together they add just one
  // line.
  EXPECT_EQ(CountLog(world.engine, "parameter \"b\" is a bool, not a float"), 1);
}

// ---- Layers and poses ----------------------------------------------------------------------

constexpr const char* kPosed = R"({"humanoid": true,
    "parameters": [{"name": "up", "kind": "bool"}],
    "poses": {"Rest": [{"time": 0, "bones": {"Spine": [0, 0, 0]}}],
              "Bow": [{"time": 0, "bones": {"Spine": [40, 0, 0]}}],
              "ArmUp": [{"time": 0, "bones": {"RightUpperArm": [0, 0, 90]}}],
              "Nod": [{"time": 0, "bones": {"Head": [0, 0, 0]}}, {"time": 1, "bones": {"Head": [20, 0, 0]}}]},
    "layers": [
      {"name": "Base", "states": [
          {"name": "Stand", "length": 1, "loop": true, "pose": "Rest",
           "transitions": [{"to": "Bowing", "duration": 1, "conditions": [{"parameter": "up", "mode": "true"}]}]},
          {"name": "Bowing", "length": 1, "loop": true, "pose": "Bow"},
          {"name": "Nodding", "length": 1, "pose": "Nod"}]},
      {"name": "Arms", "weight": 0.25, "states": [{"name": "Raise", "length": 1, "loop": true, "pose": "ArmUp"}]}]})";

TEST_F(AnimatorTest, LayerWeightsAreClampedAndTheBaseLayerStaysFull) {
  Animator* a = Spawn(kPosed);
  EXPECT_EQ(a->layerCount(), 2);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.25f) << "the file's weight";
  a->SetLayerWeight(1, 3);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 1);
  a->SetLayerWeight(1, -1);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0);
  // The base layer ignores the call altogether and keeps its weight of 1, so there is always a
  // full pose beneath the other layers.
  a->SetLayerWeight(0, 0.5f);
  EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1);
  // A layer index out of range gives 0 instead of failing.
  EXPECT_FLOAT_EQ(a->GetLayerWeight(7), 0);
  EXPECT_EQ(a->GetLayerIndex("Arms"), 1);
  EXPECT_EQ(a->GetLayerName(1), "Arms");
}

TEST_F(AnimatorTest, PosesMoveTheBonesByLayerWeightAndCrossfade) {
  Animator* a = Spawn(kPosed);
  // The bones can be fetched before any frame, because a humanoid controller is already assigned.
  Transform* spine = a->GetBoneTransform(HumanBone::Spine);
  Transform* hand = a->GetBoneTransform(HumanBone::RightHand);
  ASSERT_TRUE(spine && hand);

  // The arm raised straight up at full weight: the hand sits 0.54 m above the upper arm's
  // pivot at (0.17, 1.5, 0).
  a->SetLayerWeight(1, 1);
  // The turn of 90 degrees about z brings the arm from pointing sideways to pointing up. The hand
  // keeps the pivot's x of 0.17, and the arm's whole length goes into y.
  world.Step();
  EXPECT_NEAR(hand->position().x, 0.17f, 1e-4f);
  EXPECT_NEAR(hand->position().y, 1.5f + 0.54f, 1e-4f);

  // Half a crossfade from the rest pose to a 40 degree bow: 20 degrees.
  a->SetBool("up", true);
  // The fade lasts one second, so two frames make up half of it. The raised arm on the other layer
  // turns only RightUpperArm and doesn't affect the spine.
  world.Step(2);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_NEAR(spine->localEulerAngles().x, 20.0f, 0.05f);
  // Two more frames complete the fade, and the third shows that the bow then stays at its full 40
  // degrees.
  world.Step(3);
  EXPECT_NEAR(spine->localEulerAngles().x, 40.0f, 0.05f);

  // A pose follows normalised time, and a non-looping state holds its last key.
  a->Play("Nodding", 0, 0.5f);
  // From 0.5 the state moves to 0.75, and three quarters of the way from 0 to 20 degrees is 15.
  a->Advance(0.25f);
  Transform* head = a->GetBoneTransform(HumanBone::Head);
  EXPECT_NEAR(head->localEulerAngles().x, 15.0f, 0.05f);
  // Far beyond the end of the one-second state, which holds the key at 1 instead of wrapping to
  // its start.
  a->Advance(5);
  EXPECT_NEAR(head->localEulerAngles().x, 20.0f, 0.05f);
}

TEST_F(AnimatorTest, BonesAreChildObjectsAndExistingOnesAreKept) {
  GameObject* o = world.Spawn("Hero");
  GameObject* hips = world.Spawn("Hips", o);
  hips->transform().setLocalPosition(Vec3(0, 1, 0));
  // Placed directly under Hips, with no arm in between. The animator finds existing bones by name,
  // so it must accept the hand at this unusual place.
  GameObject* hand = world.Spawn("RightHand", hips);
  GameObject* holder = world.Spawn("WeaponHolder", hand);
  Animator* a = o->AddComponent<Animator>();
  EXPECT_EQ(a->GetBoneTransform(HumanBone::Head), nullptr) << "no humanoid controller yet";
  a->controller = AnimatorControllerRef{Controller(kPosed)};
  EXPECT_TRUE(a->isHuman());
  // The object made above is used as it is and not replaced, so whatever hangs from it, such as
  // the weapon holder, stays attached.
  EXPECT_EQ(a->GetBoneTransform(HumanBone::RightHand), &hand->transform());
  EXPECT_EQ(holder->transform().parent(), &hand->transform());
  Transform* head = a->GetBoneTransform(HumanBone::Head);
  ASSERT_NE(head, nullptr);
  // Only Hips existed on this path. The bones from Spine to Head were created as its descendants.
  EXPECT_EQ(head->gameObject().path(), "/Hero/Hips/Spine/Chest/UpperChest/Neck/Head");
  // The created bones start from the existing Hips at height 1 and add another 0.65 up to the
  // head.
  EXPECT_NEAR(head->position().y, 1.65f, 1e-4f);
  EXPECT_EQ(a->GetBoneTransform(HumanBone::RightIndexIntermediate)->gameObject().name, "RightIndexIntermediate");

  Animator* plain = Spawn(R"({"layers": [{"name": "L", "states": [{"name": "S", "length": 1}]}]})", "Bars");
  EXPECT_FALSE(plain->isHuman());
  EXPECT_EQ(plain->GetBoneTransform(HumanBone::Head), nullptr);
  // Without a humanoid controller no bone objects are created, so user interface figures such as
  // bars keep an empty hierarchy.
  EXPECT_TRUE(plain->gameObject().children().empty());
}

// ---- IK ------------------------------------------------------------------------------------

TEST_F(AnimatorTest, IKPassRunsPerMarkedLayerAndTurnsTheHead) {
  // Only the first and third layers are marked for the pass. The third has weight 0, to show that
  // the weight doesn't decide whether the pass runs.
  Animator* a = Spawn(R"({"humanoid": true, "layers": [
      {"name": "Base", "ikPass": true, "states": [{"name": "S", "length": 1, "loop": true}]},
      {"name": "Mid", "states": [{"name": "S", "length": 1, "loop": true}]},
      {"name": "Top", "weight": 0, "ikPass": true, "states": [{"name": "S", "length": 1, "loop": true}]}]})");
  auto* probe = a->gameObject().AddComponent<AnimIKProbe>();
  Transform* head = a->GetBoneTransform(HumanBone::Head);
  // The head looks along z, so this target is 90 degrees away, and the expected angles below are
  // parts of that.
  probe->target = head->position() + Vec3(5, 0, 0);  // straight to the figure's right

  world.Step();
  EXPECT_EQ(probe->layers, (std::vector<int>{0, 2}));
  EXPECT_EQ(probe->inPass, (std::vector<bool>{true, true}));
  // The flag holds only during the callbacks, while the look-at values set there can still be read
  // afterwards.
  EXPECT_FALSE(a->inIKPass());
  EXPECT_FLOAT_EQ(a->lookAtWeight(), 1);
  EXPECT_EQ(a->lookAtPosition(), probe->target);
  EXPECT_NEAR(Dot(head->forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);

  probe->weight = 0.5f;  // half the way: 45 degrees
  // Each frame turns the head from its pose and not from where the last frame left it, which was
  // at 90 degrees. The two passes don't add up either: half the way applied twice would give 67.5.
  world.Step();
  EXPECT_NEAR(AngleBetween(head->forward(), Vec3(0, 0, 1)), 45.0f, 0.05f);

  probe->weight = 1;
  probe->clamp = 0.75f;  // at most 45 degrees
  // The full weight would turn the head by 90 degrees, so the limit here comes from the clamp
  // alone.
  world.Step();
  EXPECT_NEAR(AngleBetween(head->forward(), Vec3(0, 0, 1)), 45.0f, 0.05f);

  // The call is refused and logged, and the weight keeps the 1 that the last pass set.
  a->SetLookAtWeight(0.1f);  // outside the pass: ignored
  EXPECT_FLOAT_EQ(a->lookAtWeight(), 1);
  EXPECT_EQ(CountLog(world.engine, "only during the IK pass"), 1);
}

// ---- The controller taken away -------------------------------------------------------------

TEST_F(AnimatorTest, ControllerTakenAwayAndGivenBack) {
  const std::string json = std::string("{") + kParams + R"(, "layers": [
      {"name": "L", "defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "loop": true},
                                                      {"name": "Run", "length": 1, "loop": true}]}]})";
  Animator* a = Spawn(json);
  // This copy of the reference keeps the controller at hand after the animator lets go of it, so
  // the very same one can be given back.
  const AnimatorControllerRef original = a->controller;
  a->SetBool("b", true);
  a->SetFloat("f", 2.5f);
  a->SetTrigger("t");
  // Being halfway through a state other than the default makes the later return to Idle at time 0
  // visible.
  a->Play("Run", 0, 0.5f);

  // An empty reference takes the controller away. With no layers left, the state name is empty
  // rather than an error.
  a->set_runtimeAnimatorController({});
  EXPECT_EQ(a->layerCount(), 0);
  EXPECT_EQ(a->GetCurrentStateName(0), "");
  // Frames without a controller must run and leave the stored parameters alone.
  world.Step(3);
  EXPECT_TRUE(a->GetBool("b")) << "values are kept while the controller is away";
  // A parameter can be written as well as read in the meantime, and the new value outlasts the
  // return of the controller.
  a->SetInteger("i", 9);
  EXPECT_EQ(a->GetInteger("i"), 9);

  a->set_runtimeAnimatorController(original);
  EXPECT_EQ(a->GetCurrentStateName(0), "Idle") << "layers restart in their default state";
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  EXPECT_TRUE(a->GetBool("b"));
  EXPECT_FLOAT_EQ(a->GetFloat("f"), 2.5f);
  EXPECT_EQ(a->GetInteger("i"), 9);
  // A trigger is a request to the states that were running. If it were kept, it could fire a
  // transition in the freshly started layers.
  EXPECT_FALSE(a->GetBool("t")) << "pending triggers are cleared";

  // Another controller: a name of another kind takes its own default.
  a->controller = AnimatorControllerRef{Controller(R"({"parameters": [{"name": "f", "kind": "int", "default": 4},
      {"name": "b", "kind": "bool"}], "layers": [{"name": "L", "states": [{"name": "Other", "length": 1}]}]})")};
  // The old f was a float of 2.5. The new one is an int, so it starts from its default of 4, and
  // the old value isn't rounded into it.
  EXPECT_EQ(a->GetInteger("f"), 4);
  // Name and kind both match here, so the value carries over to a different controller too.
  EXPECT_TRUE(a->GetBool("b"));
  // This layer names no default state, so it starts in its first one.
  EXPECT_EQ(a->GetCurrentStateName(0), "Other");
}

// ---- Dump ----------------------------------------------------------------------------------

TEST_F(AnimatorTest, DumpShowsStatesAndParameters) {
  Animator* a = Spawn(std::string("{") + kParams + R"(, "layers": [
      {"name": "L", "states": [{"name": "Idle", "length": 1, "loop": true}]}]})");
  a->SetFloat("f", 0.5f);
  a->SetTrigger("t");
  // No transition uses the trigger, so it is still pending after the frame and the dump must show
  // it as true.
  world.Step();
  Json dump = DumpObject(a->gameObject(), ProjectSettings());
  // The Animator is the only component added to the object, so it comes first in the list.
  const Json& fields = dump["components"][0]["fields"];
  EXPECT_EQ(fields["controller"], "test.json");
  EXPECT_EQ(fields["parameters"], Json::parse(R"({"b": false, "f": 0.5, "i": 0, "t": true})"));
  EXPECT_EQ(fields["layers"][0]["state"], "Idle");
  // Compared without a tolerance, which works because 0.25 is exact in binary, like the 0.5 given
  // to f.
  EXPECT_EQ(fields["layers"][0]["normalizedTime"], 0.25);
}

}  // namespace
}  // namespace cape
