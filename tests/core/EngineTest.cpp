// The frame loop, the lifecycle, timed sequences, references and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

std::vector<std::string>* gTrace = nullptr;
void Trace(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

// Records every lifecycle call as "<label>.<call>".
class Probe : public Component {
  CAPE_COMPONENT(Probe)
public:
  std::string label = "p";
  int updates = 0, starts = 0;
  std::function<void(Probe&)> onUpdate;
  void Awake() override { Trace(label + ".Awake"); }
  void OnEnable() override { Trace(label + ".OnEnable"); }
  void Start() override {
    ++starts;
    Trace(label + ".Start");
  }
  void FixedUpdate() override { Trace(label + ".FixedUpdate"); }
  void Update() override {
    ++updates;
    Trace(label + ".Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Trace(label + ".LateUpdate"); }
  void OnDisable() override { Trace(label + ".OnDisable"); }
  void OnDestroy() override { Trace(label + ".OnDestroy"); }
};
CAPE_REGISTER(Probe) { b.field("label", &Probe::label); }

// Records where the engine systems run in the frame.
class ProbeSystem : public EngineSystem {
public:
  void FrameBegin() override { Trace("sys.FrameBegin"); }
  void FixedStep(float) override { Trace("sys.FixedStep"); }
  void Animate(float) override { Trace("sys.Animate"); }
  void Render() override { Trace("sys.Render"); }
  void FrameEnd() override { Trace("sys.FrameEnd"); }
};

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> trace;
};

// Sets a flag when the coroutine frame is destroyed: shows that an ended routine was cleaned up.
struct Guard {
  bool* flag;
  ~Guard() { *flag = true; }
};

TEST_F(EngineTest, OneFrameRunsEveryStageInOrder) {
  test::SceneTestContext world(0.05f);
  world.engine.AddSystem(std::make_unique<ProbeSystem>());
  Probe* p = world.SpawnWith<Probe>();
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  trace.clear();

  bool resumed = false;
  p->StartCoroutine([](Probe*, bool* r) -> Routine {
    co_await NextFrame();
    *r = true;
    Trace("routine");
  }(p, &resumed));
  world.Step();
  // 0.05 s at a fixed step of 0.02 s: two fixed steps, 0.01 s carried over.
  EXPECT_EQ(trace, (std::vector<std::string>{"sys.FrameBegin", "p.Start", "p.FixedUpdate", "sys.FixedStep",
                                             "p.FixedUpdate", "sys.FixedStep", "p.Update", "routine", "sys.Animate",
                                             "p.LateUpdate", "sys.Render", "sys.FrameEnd"}));
  trace.clear();
  world.Step();  // 0.06 s: three fixed steps
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "p.FixedUpdate"), 3);
  EXPECT_TRUE(resumed);

  trace.clear();
  Destroy(&p->gameObject());
  world.Step();
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[trace.size() - 3], "p.OnDisable");
  EXPECT_EQ(trace[trace.size() - 2], "p.OnDestroy");
  EXPECT_EQ(trace.back(), "sys.FrameEnd");
}

TEST_F(EngineTest, StartRunsOnceBeforeTheFirstUpdate) {
  test::SceneTestContext world;
  Probe* a = world.SpawnWith<Probe>();
  a->label = "a";
  Probe* made = nullptr;
  a->onUpdate = [&](Probe&) {
    if (!made) {
      made = world.SpawnWith<Probe>("late");
      made->label = "late";
    }
  };
  world.Step();
  // Made during Update: awake and enabled at once, but neither started nor updated this frame.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->starts, 0);
  EXPECT_EQ(made->updates, 0);
  trace.clear();
  world.Step();
  auto start = std::find(trace.begin(), trace.end(), "late.Start");
  auto update = std::find(trace.begin(), trace.end(), "late.Update");
  ASSERT_NE(start, trace.end());
  EXPECT_LT(start, update);

  // A component disabled before it is live starts only once it is enabled, and only once.
  GameObject* o = world.Spawn("disabled");
  auto comp = std::make_unique<Probe>();
  comp->set_enabled(false);
  Probe* d = static_cast<Probe*>(o->AddComponent(std::move(comp)));
  world.Step(3);
  EXPECT_EQ(d->starts, 0);
  EXPECT_EQ(d->updates, 0);
  d->set_enabled(true);
  world.Step();
  d->set_enabled(false);
  d->set_enabled(true);
  world.Step();
  EXPECT_EQ(d->starts, 1);
  EXPECT_EQ(d->updates, 2);
  EXPECT_EQ(a->starts, 1);
}

// A frame without a fixed step still starts what is new before updating it: frozen time, or a
// real frame shorter than the fixed step.
TEST_F(EngineTest, ANewComponentStartsAndUpdatesInAFrameWithoutFixedSteps) {
  struct Row {
    const char* name;
    float frameSeconds, timeScale;
  };
  for (const Row& row : {Row{"time scale 0", 0.05f, 0.0f}, Row{"frame shorter than the step", 0.01f, 1.0f}}) {
    SCOPED_TRACE(row.name);
    test::SceneTestContext world(row.frameSeconds);
    world.engine.time().timeScale = row.timeScale;
    world.SpawnWith<Probe>();
    trace.clear();
    world.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
  }
}

// A long real frame (a stall, a breakpoint) advances game time by the cap only, so the fixed
// steps that catch up stay few.
TEST_F(EngineTest, ALongFrameAdvancesGameTimeByTheCapOnly) {
  test::SceneTestContext world(2.0f);
  Probe* p = world.SpawnWith<Probe>();
  const TimeState& t = world.engine.time();
  world.Step();
  EXPECT_NEAR(t.time, t.maximumDeltaTime, 1e-6);
  EXPECT_NEAR(t.deltaTime, t.maximumDeltaTime, 1e-6);
  EXPECT_NEAR(t.unscaledDeltaTime, 2.0f, 1e-6);
  const auto steps = std::count(trace.begin(), trace.end(), "p.FixedUpdate");
  EXPECT_EQ(steps, static_cast<long>(t.maximumDeltaTime / t.fixedDeltaTime + 1e-3));
  (void)p;
}

TEST_F(EngineTest, ActivationDeliversEnableAndDisableDownTheHierarchy) {
  test::SceneTestContext world;
  GameObject* parent = world.Spawn("parent");
  GameObject* child = world.Spawn("child", parent);
  child->SetActive(false);
  Probe* c = world.Add<Probe>(child);
  c->label = "c";
  // An inactive object is not awoken until it becomes active.
  EXPECT_TRUE(trace.empty());
  child->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  trace.clear();
  parent->SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  world.Step();
  EXPECT_EQ(c->updates, 0);
  trace.clear();
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(EngineTest, ScaledWaitsStandStillAtTimeScaleZero) {
  test::SceneTestContext world(0.1f);
  Probe* p = world.SpawnWith<Probe>();
  int stage = 0;
  p->StartCoroutine([](int* s) -> Routine {
    co_await WaitForSeconds(1.0f);
    *s = 1;
    co_await WaitForSecondsRealtime(0.5f);
    *s = 2;
  }(&stage));
  world.Step(5);  // 0.5 s of game time
  Time::setTimeScale(0);
  world.Step(50);  // 5 s of real time, no game time
  EXPECT_EQ(stage, 0);
  EXPECT_FLOAT_EQ(Time::time(), 0.5f);
  Time::setTimeScale(1);
  world.Step(4);
  EXPECT_EQ(stage, 0);
  world.Step();  // the tenth scaled frame reaches 1.0 s
  EXPECT_EQ(stage, 1);
  // Real-time waits run on at time scale 0.
  Time::setTimeScale(0);
  world.Step(5);
  EXPECT_EQ(stage, 2);
}

// A pausable routine waits while its object is off, its timed wait standing still, and goes on
// once the object is back; destroying the object still ends it. Plain routines beside it end.
TEST_F(EngineTest, APausableRoutineWaitsWhileItsObjectIsOff) {
  test::SceneTestContext world;  // 0.05 s frames
  Probe* p = world.SpawnWith<Probe>();
  bool resumed = false, cleaned = false, plainCleaned = false;
  p->StartPausableCoroutine([](bool* r, bool* c) -> Routine {
    Guard guard{c};
    co_await WaitForSeconds(1);
    *r = true;
    co_await WaitForSeconds(10);
  }(&resumed, &cleaned));
  p->StartCoroutine([](bool* c) -> Routine {
    Guard guard{c};
    co_await WaitForSeconds(100);
  }(&plainCleaned));
  world.RunSeconds(0.5f);
  p->gameObject().SetActive(false);
  EXPECT_TRUE(plainCleaned) << "a plain routine ends with its object switched off";
  world.RunSeconds(3);
  EXPECT_FALSE(cleaned) << "paused, not ended";
  EXPECT_FALSE(resumed);
  p->gameObject().SetActive(true);
  world.RunSeconds(0.25f);
  EXPECT_FALSE(resumed) << "half of its second is still to wait";
  world.RunSeconds(0.5f);
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(cleaned);
  Destroy(&p->gameObject());
  world.Step();
  EXPECT_TRUE(cleaned) << "destroyed with its object";
}

TEST_F(EngineTest, RoutinesEndWithTheirObjectButNotWithTheirComponent) {
  test::SceneTestContext world;
  Probe* p = world.SpawnWith<Probe>();
  int ticks = 0;
  bool cleaned = false;
  auto loop = [](int* t, bool* c) -> Routine {
    Guard g{c};
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  };
  p->StartCoroutine(loop(&ticks, &cleaned));
  EXPECT_EQ(ticks, 1);  // the first part runs at once
  world.Step(2);
  EXPECT_EQ(ticks, 3);
  p->set_enabled(false);
  world.Step(2);
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(cleaned);
  p->gameObject().SetActive(false);
  EXPECT_TRUE(cleaned);
  p->gameObject().SetActive(true);
  world.Step(2);
  EXPECT_EQ(ticks, 5);

  // A routine waiting on a condition; destroying the object ends it.
  bool go = false, done = false, cleaned2 = false;
  p->StartCoroutine([](bool* g, bool* d, bool* c) -> Routine {
    Guard guard{c};
    co_await WaitUntil([g] { return *g; });
    *d = true;
  }(&go, &done, &cleaned2));
  world.Step(3);
  EXPECT_FALSE(done);
  go = true;
  world.Step();
  EXPECT_TRUE(done);
  EXPECT_TRUE(cleaned2);

  bool cleaned3 = false;
  p->StartCoroutine(loop(&ticks, &cleaned3));
  Destroy(&p->gameObject());
  world.Step();
  EXPECT_TRUE(cleaned3);
}

TEST_F(EngineTest, ReferencesReadEmptyOnceTheTargetIsRemoved) {
  test::SceneTestContext world;
  GameObject* parent = world.Spawn("parent");
  GameObject* child = world.Spawn("child", parent);
  Ref<GameObject> parentRef(parent);
  Ref<Probe> childProbe(world.Add<Probe>(child));
  Ref<Transform> childTransform(&child->transform());
  Probe* lone = world.SpawnWith<Probe>("lone");
  Ref<Probe> loneRef(lone);

  Destroy(parent);
  // Still there until the end of the frame in which it is removed.
  EXPECT_TRUE(parentRef);
  world.Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childProbe);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(childProbe.get(), nullptr);

  // A delayed destroy waits for its scaled time; removing just the component keeps the object.
  world.engine.Destroy(lone, 0.1f);
  world.Step(4);  // 0.08 s
  EXPECT_TRUE(loneRef);
  world.Step();
  EXPECT_FALSE(loneRef);
  EXPECT_NE(world.engine.FindObject("/lone"), nullptr);
}

TEST_F(EngineTest, DelayedCallsRunOnScaledTimeAndStopWithTheirComponent) {
  test::SceneTestContext world(0.1f);
  Probe* p = world.SpawnWith<Probe>();
  int calls = 0;
  p->Invoke([&] { ++calls; }, 0.25f);
  world.Step(2);
  EXPECT_EQ(calls, 0);
  world.Step();
  EXPECT_EQ(calls, 1);
  world.Step(5);
  EXPECT_EQ(calls, 1);
  p->Invoke([&] { ++calls; }, 0.1f, 0.1f);
  world.Step(3);
  EXPECT_EQ(calls, 4);
  // Removal happens at the end of the frame: that frame's call still runs, later ones do not.
  Destroy(p);
  world.Step(3);
  EXPECT_EQ(calls, 5);
}

TEST_F(EngineTest, FindsTheFirstActiveComponentAndTheSingletonCacheRefreshes) {
  test::SceneTestContext world;
  GameObject* inactive = world.Spawn("inactive");
  world.Add<Probe>(inactive)->label = "inactive";
  inactive->SetActive(false);
  Probe* first = world.SpawnWith<Probe>("first");
  world.SpawnWith<Probe>("second");
  EXPECT_EQ(FindObjectOfType<Probe>(), first);
  Ref<Probe> cache;
  EXPECT_EQ(FindInstance(cache), first);
  Destroy(&first->gameObject());
  world.Step();
  Probe* next = FindInstance(cache);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->gameObject().name, "second");
  EXPECT_EQ(world.engine.FindObjectsOfType<Probe>(true).size(), 2u);
}

// Subclasses of Probe: one with its own registration, one that shares Probe's (its type() is
// Probe's, so only its C++ type tells it apart).
class LoudProbe : public Probe {
  CAPE_COMPONENT(LoudProbe)
};
CAPE_REGISTER(LoudProbe) { b.base<Probe>(); }
class QuietProbe : public Probe {};
class Other : public Component {
  CAPE_COMPONENT(Other)
};
CAPE_REGISTER(Other) {}

// The typed lookup learns per type whether it is a T; these mixes would show a wrong answer
// learnt from another type (a subclass sharing its base's registration, a base seen first).
TEST(GetComponentTest, FindsTheFirstComponentOfTheTypeOrASubclassInOrder) {
  test::SceneTestContext world;
  GameObject* plain = world.Spawn("plain");
  world.Add<Other>(plain);
  Probe* p = world.Add<Probe>(plain);
  GameObject* mixed = world.Spawn("mixed");
  QuietProbe* quiet = world.Add<QuietProbe>(mixed);
  LoudProbe* loud = world.Add<LoudProbe>(mixed);
  Probe* base = world.Add<Probe>(mixed);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learnt
    EXPECT_EQ(plain->GetComponent<Probe>(), p);
    EXPECT_EQ(plain->GetComponent<QuietProbe>(), nullptr);
    EXPECT_EQ(plain->GetComponent<LoudProbe>(), nullptr);
    EXPECT_NE(plain->GetComponent<Other>(), nullptr);
    EXPECT_EQ(mixed->GetComponent<Probe>(), quiet);  // the first in attachment order
    EXPECT_EQ(mixed->GetComponent<QuietProbe>(), quiet);
    EXPECT_EQ(mixed->GetComponent<LoudProbe>(), loud);
    EXPECT_EQ(mixed->GetComponent<Other>(), nullptr);
    EXPECT_EQ(mixed->GetComponents<Probe>(), (std::vector<Probe*>{quiet, loud, base}));
    EXPECT_EQ(mixed->GetComponents<QuietProbe>(), (std::vector<QuietProbe*>{quiet}));
    EXPECT_EQ(loud->GetComponent<Component>(), quiet);
  }
}

TEST(TransformTest, WorldValuesFollowTheParentChain) {
  test::SceneTestContext world;
  GameObject* parent = world.Spawn("parent");
  parent->transform().setPosition(Vec3(10, 0, 0));
  parent->transform().setEulerAngles(Vec3(0, 90, 0));
  parent->transform().setLocalScale(Vec3(2));
  GameObject* child = world.Spawn("child", parent);
  child->transform().setLocalPosition(Vec3(0, 0, 1));
  // Yaw 90 turns local forward onto world right; the parent's scale doubles the offset.
  Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  Vec3 f = child->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  // Re-parenting keeps the world pose.
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 12, 1e-4);
  EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(child->transform().localScale().x, 2, 1e-5);
  EXPECT_EQ(child->path(), "/child");
  // Paths: the first full match in child order wins.
  GameObject* a1 = world.Spawn("A");
  GameObject* a2 = world.Spawn("A");
  GameObject* b = world.Spawn("B", a2);
  (void)a1;
  EXPECT_EQ(world.engine.FindObject("/A/B"), b);
  EXPECT_EQ(world.engine.FindObject("/A"), a1);
  EXPECT_EQ(world.engine.FindObject("A"), nullptr);
}

TEST(RandomTest, RangesStayInsideTheirBoundsAndRepeatForASeed) {
  Random r(42);
  auto draw = [&r] {
    std::vector<float> out;
    for (int i = 0; i < 2000; ++i) {
      int ex = r.RangeExclusive(10, 15);
      int in = r.RangeInclusive(10, 15);
      float f = r.Range(-2.0f, 3.0f);
      EXPECT_GE(ex, 10);
      EXPECT_LT(ex, 15);
      EXPECT_GE(in, 10);
      EXPECT_LE(in, 15);
      EXPECT_GE(f, -2.0f);
      EXPECT_LE(f, 3.0f);
      out.insert(out.end(), {static_cast<float>(ex), static_cast<float>(in), f});
    }
    return out;
  };
  const std::vector<float> first = draw();
  auto saw = [&first](int slot, float v) {
    for (std::size_t i = slot; i < first.size(); i += 3)
      if (first[i] == v) return true;
    return false;
  };
  EXPECT_TRUE(saw(0, 10) && saw(0, 14) && saw(1, 15));
  EXPECT_EQ(r.RangeExclusive(5, 5), 5);
  // The same seed again repeats the run exactly; another seed does not.
  r.Seed(42);
  EXPECT_EQ(draw(), first);
  r.Seed(43);
  EXPECT_NE(draw(), first);
}

}  // namespace
}  // namespace cape
