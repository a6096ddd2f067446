/*
 * Drives the game frame by frame and keeps the lists a frame works through: components, pending
 * Starts, coroutines, delayed calls and removals. Callbacks may add or cancel entries while a list
 * is being walked, so components, coroutines and delayed calls are visited by index, and an ended
 * entry is emptied in place and erased later. The clocks in TimeState decide which waits, calls
 * and removals are due. Components, the log and the random source reach all this through the
 * current engine pointer, which the constructor, the destructor and Frame set.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace cape {

Engine* Engine::current_ = nullptr;

namespace {
struct FactoryEntry {
  int order;
  std::type_index type;
  SystemFactory make;
};
// A static inside the function is made on first use, so registrars in other source files can add
// to it during static initialization, in whatever order they run.
std::vector<FactoryEntry>& Factories() {
  static std::vector<FactoryEntry> list;
  return list;
}
constexpr double kTimeEpsilon = 1e-6;  // seconds; absorbs float drift in waits and fixed steps
}  // namespace

// The first registration of a type wins; a later one is ignored, even with another order.
void RegisterSystemFactory(int order, std::type_index type, SystemFactory factory) {
  for (auto& f : Factories())
    if (f.type == type) return;
  Factories().push_back({order, type, std::move(factory)});
}

Engine::Engine() {
  Engine* previous = current_;
  current_ = this;  // systems may look the engine up while they are made
  // Sorts a copy. Systems with equal order are made in the order they registered.
  auto list = Factories();
  std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& f : list) AddSystem(f.make());
  // An engine made while another is current hands that role back once its systems exist.
  current_ = previous ? previous : this;
}

Engine::~Engine() {
  Engine* previous = current_;
  // Current during the teardown, so that callbacks and component destructors reach this engine.
  // The scenes go first, while the routines, delayed calls and systems they may still use exist.
  current_ = this;
  scenes_.ShutDown();
  ClearRoutines();
  invokes_.clear();
  destroys_.clear();
  systems_.clear();
  current_ = (previous == this) ? nullptr : previous;
}

Engine& Engine::Current() {
  if (!current_) throw std::logic_error("no engine is running");
  return *current_;
}

EngineSystem* Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  return systems_.back().get();
}

// ---- The frame loop ------------------------------------------------------------------------

void Engine::Frame(float realDeltaSeconds, const std::function<void()>& atStart) {
  current_ = this;
  TimeState& t = time_;
  t.frameCount++;

  // 1. Scene loads.
  scenes_.AdvanceLoads();

  // 2. Time.
  if (realDeltaSeconds < 0) realDeltaSeconds = 0;
  t.unscaledDeltaTime = realDeltaSeconds;
  t.unscaledTime += realDeltaSeconds;
  // The cap holds for game time only: a real frame of 0.5 s at scale 1 adds 0.5 to unscaledTime
  // but 1/3 to time. The scale is read once, so a change made by a callback counts from the next
  // frame.
  const float frameDt = std::min(realDeltaSeconds, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = frameDt;
  t.time += frameDt;
  if (atStart) atStart();
  for (auto& s : systems_) s->FrameBegin();

  // 3. Fixed steps.
  t.fixedAccumulator += frameDt;
  const double frameTime = t.time;
  // A frame of 0.05 s with an empty accumulator runs two steps of 0.02 and carries 0.01 over. The
  // test for a positive step keeps a step of zero from looping forever.
  while (t.fixedAccumulator + kTimeEpsilon >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    // Callbacks inside the step see the fixed clock; frame time and delta are put back after the
    // loop.
    t.time = t.fixedTime;
    RunStarts();
    // The count is taken first, so components registered by a callback wait for the next pass.
    // Removal only nulls a slot, and the list shrinks in CompactComponents after these loops, so
    // every index below n stays valid.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && c->enabledCalled_) c->FixedUpdate();
    }
    for (auto& s : systems_) s->FixedStep(t.fixedDeltaTime);
    t.inFixedStep = false;
  }
  // The tolerance can let a step run slightly early and leave a tiny negative remainder.
  if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;
  t.deltaTime = frameDt;
  t.time = frameTime;

  // 4. Start, then Update.
  RunStarts();
  {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && c->enabledCalled_) c->Update();
    }
  }

  // 5. Timed sequences and delayed calls.
  RunSequences();

  // 6. Animation.
  for (auto& s : systems_) s->Animate(frameDt);

  // 7. LateUpdate.
  {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && c->enabledCalled_) c->LateUpdate();
    }
  }

  // 8. Rendering.
  for (auto& s : systems_) s->Render();

  // 9. Removal of destroyed objects.
  ProcessDestroys();
  CompactComponents();
  for (auto& s : systems_) s->FrameEnd();
}

void Engine::RunStarts() {
  // The queue may grow while it runs (a Start that makes new objects).
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].get();
    if (!c) continue;
    // Cleared before the checks, so a component that was disabled while waiting can be queued
    // again by a later enable.
    c->startQueued_ = false;
    if (c->started_ || !c->enabledCalled_) continue;  // queued again when next enabled
    c->started_ = true;
    c->Start();
  }
  startQueue_.clear();
}

// The two flags keep a component in the queue at most once and stop it from starting twice.
void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(Ref<Component>(&c));
}

void Engine::RegisterComponent(Component& c) {
  if (c.inWorld_) return;
  c.inWorld_ = true;
  // The remembered index lets UnregisterComponent find the slot without a search.
  c.slot_ = components_.size();
  components_.push_back(&c);
  ++liveComponents_;
}

void Engine::UnregisterComponent(Component& c) {
  if (!c.inWorld_) return;
  c.inWorld_ = false;
  // The slot is nulled, not erased, because a frame loop may be walking the list by index right
  // now.
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) components_[c.slot_] = nullptr;
  --liveComponents_;
}

void Engine::CompactComponents() {
  // Packing waits for at least 64 null slots: with 100 live components, 163 slots are left alone
  // and 164 are packed.
  if (components_.size() - liveComponents_ < 64 && components_.size() < 2 * liveComponents_ + 64) return;
  std::size_t w = 0;
  for (Component* c : components_)
    if (c) {
      // Each slot_ must follow its component's move, or a later unregister would miss it. The
      // order of creation is kept.
      c->slot_ = w;
      components_[w++] = c;
    }
  components_.resize(w);
}

// ---- Timed sequences -----------------------------------------------------------------------

void detail::BeginWait(RoutineWait& wait, WaitKind kind, double seconds, std::function<bool()> condition) {
  const TimeState& t = Engine::Current().time();
  wait.kind = kind;
  // Even a wait of zero seconds lasts until the next frame, so a routine that waits in a loop
  // cannot hold up the current one.
  wait.minFrame = t.frameCount + 1;
  wait.until = (kind == WaitKind::RealSeconds ? t.unscaledTime : t.time) + seconds;
  wait.condition = std::move(condition);
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine, bool pauseWhileInactive) {
  Routine::Handle h = routine.release();
  // Ids start at 1, so 0 tells the caller that no routine was started.
  if (!h) return 0;
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->pauseWhileInactive = pauseWhileInactive;
  entry->owner = Ref<Component>(&owner);
  entry->handle = h;
  // The entry lives on the heap, so this pointer stays good when the routine itself starts others
  // and routines_ reallocates.
  RoutineEntry* e = entry.get();
  const RoutineId id = e->id;
  routines_.push_back(std::move(entry));
  ResumeRoutine(*e);  // runs up to its first wait
  return id;
}

void Engine::ResumeRoutine(RoutineEntry& e) {
  // While this is set, a stop request only marks the entry as cancelled, since the frame of a
  // running coroutine must not be destroyed. The request is carried out below, once the coroutine
  // has suspended.
  e.running = true;
  e.handle.resume();
  e.running = false;
  // Copied out first, because the promise is destroyed together with the coroutine's frame.
  std::exception_ptr error = e.handle.promise().error;
  if (e.handle.done() || e.cancelled || error) {
    e.handle.destroy();
    e.handle = {};
  }
  if (error) std::rethrow_exception(error);
}

bool Engine::WaitOver(const RoutineWait& w) const {
  if (time_.frameCount < w.minFrame) return false;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::Frame: return true;
    // The tolerance lets a wait until 2.0 end at 1.9999995 instead of costing another frame.
    case WaitKind::ScaledSeconds: return time_.time + kTimeEpsilon >= w.until;
    case WaitKind::RealSeconds: return time_.unscaledTime + kTimeEpsilon >= w.until;
    // A wait without a condition counts as met.
    case WaitKind::Until: return !w.condition || w.condition();
  }
  return true;
}

void Engine::StopRoutine(RoutineId id) {
  for (auto& e : routines_)
    if (e->id == id && e->handle) {
      if (e->running) e->cancelled = true;  // ends at its next wait
      else {
        // The emptied entry stays in the list until RunSequences erases it, as that loop may be
        // the caller.
        e->handle.destroy();
        e->handle = {};
      }
    }
}

void Engine::StopRoutines(const Component& owner, bool deactivating) {
  for (auto& e : routines_) {
    if (!e->handle) continue;
    Component* o = e->owner.get();
    // Entries whose owner no longer exists pass this test and are ended as well.
    if (o && o != &owner) continue;
    if (deactivating && o && e->pauseWhileInactive) continue;
    if (e->running) e->cancelled = true;
    else {
      e->handle.destroy();
      e->handle = {};
    }
  }
}

void Engine::ClearRoutines() {
  for (auto& e : routines_)
    if (e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  routines_.clear();
}

void Engine::AddInvoke(Component& owner, std::function<void()> fn, double delay, double repeat) {
  // The delay counts on scaled time, so it stands still while timeScale is 0.
  invokes_.push_back({Ref<Component>(&owner), std::move(fn), time_.time + delay, repeat});
}

void Engine::CancelInvokes(const Component& owner) {
  // Only the function is cleared, to keep the indexes in RunSequences valid. A call that cancels
  // itself still finishes, since it runs from a copy.
  for (auto& i : invokes_)
    if (i.owner.get() == &owner) i.fn = nullptr;
}

bool Engine::HasInvokes(const Component& owner) const {
  for (auto& i : invokes_)
    if (i.fn && i.owner.get() == &owner) return true;
  return false;
}

void Engine::RunSequences() {
  // Routines started during this loop have already run to their first wait and are looked at next
  // frame.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (!e.handle) continue;
    Component* owner = e.owner.get();
    if (owner && e.pauseWhileInactive && !owner->gameObject().activeInHierarchy()) {
      // Paused: the time away is not counted against its wait.
      RoutineWait& w = e.handle.promise().wait;
      // For example, a wait until 5.0 that is paused for ten frames of 0.1 s ends at 6.0.
      if (w.kind == WaitKind::ScaledSeconds) w.until += time_.deltaTime;
      else if (w.kind == WaitKind::RealSeconds) w.until += time_.unscaledDeltaTime;
      continue;
    }
    // A pausable routine gets here only when its owner is gone; others also end when the object is
    // inactive.
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    if (WaitOver(e.handle.promise().wait)) ResumeRoutine(e);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->handle; }),
                  routines_.end());

  // Delayed calls; each runs at most once per frame.
  const std::size_t m = invokes_.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (!invokes_[i].fn || !invokes_[i].owner) {
      invokes_[i].fn = nullptr;
      continue;
    }
    if (time_.time + kTimeEpsilon < invokes_[i].due) continue;
    std::function<void()> fn = invokes_[i].fn;  // the call may add invokes (reallocating)
    // Counting from the due time, not from now, keeps the rhythm: due at 1.0, repeating every 0.5
    // and run at 1.2, it is next due at 1.5. The entry is updated before the call, so a cancel
    // made inside the call is not overwritten.
    if (invokes_[i].repeat > 0) invokes_[i].due += invokes_[i].repeat;
    else invokes_[i].fn = nullptr;
    fn();
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& i) { return !i.fn; }), invokes_.end());
}

// ---- Destruction ---------------------------------------------------------------------------

void Engine::Destroy(Object* target, float delaySeconds) {
  if (!target) return;
  // The handle, not the pointer, is kept, so an object that ends before its time is noticed in
  // ProcessDestroys. A negative delay counts as zero.
  destroys_.push_back({target->handle(), time_.time + std::max(0.0f, delaySeconds)});
}

void Engine::ProcessDestroys() {
  // Destroy callbacks may destroy more; those due now go in the same pass.
  for (bool again = true; again;) {
    again = false;
    // Due entries are moved out first, because the callbacks may add to destroys_. An entry whose
    // target went with an earlier one, such as a child with its parent, reads null and is skipped.
    std::vector<DestroyEntry> due;
    for (auto it = destroys_.begin(); it != destroys_.end();) {
      if (!*it->target) it = destroys_.erase(it);
      else if (it->due <= time_.time + kTimeEpsilon) {
        due.push_back(*it);
        it = destroys_.erase(it);
      } else ++it;
    }
    for (auto& d : due)
      if (Object* o = *d.target) {
        DestroyImmediate(o);
        again = true;
      }
  }
}

void Engine::DestroyImmediate(Object* target) {
  if (!target) return;
  // Destroying a transform removes the whole object it belongs to.
  if (auto* g = dynamic_cast<GameObject*>(target)) DestroyObjectNow(*g);
  else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(*c);
  else if (auto* t = dynamic_cast<Transform*>(target)) DestroyObjectNow(t->gameObject());
}

void Engine::DestroyObjectNow(GameObject& g) {
  // The flag is set on the whole subtree, so a callback that destroys this object or one of its
  // children again changes nothing.
  if (g.destroyQueued_) return;
  // Disable callbacks for the whole subtree first, then destroy callbacks, then delete.
  std::vector<GameObject*> subtree;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    o.destroyQueued_ = true;
    subtree.push_back(&o);
    for (auto& ch : o.children_) collect(*ch);
  };
  collect(g);
  for (GameObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      StopRoutines(*c);
      if (c->enabledCalled_) {
        // Cleared before the callback, so that disabling the component inside OnDisable does not
        // deliver it a second time.
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
    // From here on StartCoroutine refuses, so OnDestroy cannot start a new routine on this object.
    o->activeInHierarchy_ = false;
  }
  for (GameObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Done after all the disable callbacks, so delayed calls added in an OnDisable are dropped
      // too.
      CancelInvokes(*c);
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  std::unique_ptr<GameObject> owned = g.DetachFromParent();
  // `owned` deletes the subtree; an object that no parent or scene owns is left to its owner.
}

void Engine::DestroyComponentNow(Component& c) {
  GameObject* o = c.owner_;
  StopRoutines(c);
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  CancelInvokes(c);
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
  }
  if (!o) return;
  auto& list = o->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      // Taken out of the list before it is deleted, so the component's destructor runs with the
      // list already consistent.
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      return;
    }
}

void Engine::DontDestroyOnLoad(GameObject& root) {
  // Only a root can move; a call on a child object does nothing.
  if (root.parent() || root.scene() == &scenes_.persistentScene()) return;
  Scene* from = root.scene();
  if (!from) return;
  for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it)
    if (it->get() == &root) {
      std::unique_ptr<GameObject> owned = std::move(*it);
      from->roots_.erase(it);
      scenes_.persistentScene().roots_.push_back(std::move(owned));
      // The whole subtree must name its new scene. No enable or disable callback runs in this
      // move.
      root.SetSceneRecursive(&scenes_.persistentScene());
      return;
    }
}

// ---- Lookups -------------------------------------------------------------------------------

void Engine::ForEachLiveObject(const std::function<void(GameObject&)>& fn) const {
  for (auto& s : scenes_.scenes()) s->ForEachObject(fn);
  const_cast<SceneManager&>(scenes_).persistentScene().ForEachObject(fn);
}

GameObject* Engine::FindObject(std::string_view path) const {
  // Loaded scenes are asked first, so an object there hides a kept one with the same path.
  for (auto& s : scenes_.scenes())
    if (GameObject* o = s->Find(path)) return o;
  return const_cast<SceneManager&>(scenes_).persistentScene().Find(path);
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachLiveObject([&](GameObject& o) {
    // The walk cannot be stopped early, so later matches are passed over to keep the first.
    if (!found && o.activeInHierarchy() && o.tag == tag) found = &o;
  });
  return found;
}

// ---- Log and random ------------------------------------------------------------------------

void Log::Write(LogLevel level, const std::string& message) {
  std::string line = level == LogLevel::Info ? message
                     : level == LogLevel::Warning ? "warning: " + message
                                                  : "error: " + message;
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
  lines_.push_back(std::move(line));
}

Log& Log::Current() {
  // Takes what is written while no engine exists; those lines do not move to an engine made later.
  static Log fallback;
  Engine* e = Engine::CurrentOrNull();
  return e ? e->log() : fallback;
}

Random& Random::Current() {
  static Random fallback;
  Engine* e = Engine::CurrentOrNull();
  return e ? e->random() : fallback;
}

std::uint64_t Random::Below(std::uint64_t bound) {
  // Drawing again above the largest multiple of `bound` keeps the results even. If the generator
  // gave 0 to 15 and the bound were 6, the limit would be 12, so each remainder would come from
  // exactly two values. `bound` must not be 0.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t x;
  do x = gen_();
  while (x >= limit);
  return x % bound;
}

int Random::RangeExclusive(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, because the distance may not fit an int: from -2000000000 to 2000000000 it is
  // 4000000000.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

int Random::RangeInclusive(int minInclusive, int maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  // Both ends count, so 1 to 6 gives a span of 6, and equal ends give 1, never 0.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - minInclusive) + 1;
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
  // 53 random bits over 2^53 - 1: both ends reachable.
  return static_cast<float>(static_cast<double>(gen_() >> 11) / 9007199254740991.0);
}

// The ends may be given in reverse: Range(5, 1) with a Value of 0.25 gives 4.
float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vec3 Random::OnUnitSphere() {
  for (;;) {
    Vec3 v(Range(-1, 1), Range(-1, 1), Range(-1, 1));
    float m2 = glm::dot(v, v);
    // Points outside the ball are drawn again, since the cube's corners would favour the
    // diagonals. The lower bound avoids dividing by a length near zero.
    if (m2 > 1e-6f && m2 <= 1) return v / std::sqrt(m2);
  }
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    Vec3 v(Range(-1, 1), Range(-1, 1), Range(-1, 1));
    // Roughly half of the tries pass, so one call uses a varying count of random numbers and
    // shifts what later callers draw.
    if (glm::dot(v, v) <= 1) return v;
  }
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 v(Range(-1, 1), Range(-1, 1));
    if (glm::dot(v, v) <= 1) return v;
  }
}

}  // namespace cape
