/*
 * Runs one state machine per layer, fires the events its states pass, and poses a humanoid
 * skeleton. Advance does a frame's work: it picks transitions, moves the playback times and
 * collects events layer by layer, then fires the events, writes the bones and runs the IK pass.
 * Calls such as SetBool and Play only change the parameter values and layer records that the next
 * Advance reads. Layer, FindParam and ResolveState bind first, so a controller put straight into
 * the field takes effect at the next call.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cape {

namespace {
// GetCurrentStateName returns a reference, so its empty answer has to be an object that outlives
// the call.
const std::string kNoName;

// Searches depth first: the whole branch below one child is tried before the next child, so a deep
// match in an early branch wins over a near one in a later branch. The root itself is not
// compared.
GameObject* FindDescendantNamed(GameObject& root, const std::string& name) {
  for (auto& child : root.children()) {
    if (child->name == name) return child.get();
    if (GameObject* hit = FindDescendantNamed(*child, name)) return hit;
  }
  return nullptr;
}

// Whether a point k + at (k = 0, 1, ... for looping states, k = 0 otherwise) lies in the
// interval (from, to], or [from, to] when inclusive.
bool Crossed(double from, double to, bool inclusive, double at, bool loop) {
  if (to < from) return false;
  // For a looping state with from 1.8, to 2.3 and at 0.2, k runs from floor(1.6) = 1 to floor(2.1)
  // = 2. The point 1.2 lies before the interval, 2.2 lies in it, so the answer is true.
  const double kFirst = loop ? std::max(0.0, std::floor(from - at)) : 0.0;
  const double kLast = loop ? std::floor(to - at) : 0.0;
  for (double k = kFirst; k <= kLast; k += 1) {
    const double p = k + at;
    // The open start keeps a point that ended the last interval from counting again in the next
    // one. A state that has just started includes it, or a point at time 0 would be missed.
    if ((p > from || (inclusive && p == from)) && p <= to) return true;
  }
  return false;
}
}  // namespace

// ---- Lifecycle -------------------------------------------------------------------------------

void Animator::Awake() { EnsureBound(); }

void Animator::OnEnable() {
  // With no engine or animation system the animator is not added anywhere, and no frame pass
  // advances it.
  if (Engine* e = Engine::CurrentOrNull())
    if (auto* sys = e->GetSystem<AnimationSystem>()) sys->Add(*this);
}

void Animator::OnDisable() {
  if (system_) system_->Remove(*this);
}

// ---- Binding ---------------------------------------------------------------------------------

void Animator::set_runtimeAnimatorController(AnimatorControllerRef c) {
  // Binding at once puts the default states in place, so a Play right after this call finds the
  // new layers.
  controller = std::move(c);
  EnsureBound();
}

void Animator::EnsureBound() {
  // Compares the asset pointers, so assigning the same controller again leaves the playing states
  // as they are.
  if (controller.asset != bound_) Bind(controller.asset);
}

// Starts each layer of the new controller in its default state and carries parameter values over
// by name. Pointers from Layer and FindParam are invalid after this.
void Animator::Bind(std::shared_ptr<const AnimatorController> c) {
  bound_ = std::move(c);
  layers_.clear();
  if (!bound_) return;  // values_ and paramsOf_ stay: parameters outlive the controller
  std::vector<ParamValue> values(bound_->parameters.size());
  for (std::size_t k = 0; k < bound_->parameters.size(); ++k) {
    const AnimatorParameter& p = bound_->parameters[k];
    values[k].f = p.f;
    values[k].i = p.i;
    values[k].b = p.b;
    // A trigger starts from its default, so one set for the old controller cannot set off a
    // transition in the new one. A float of 3.2 stays 3.2 if the new controller has a float of
    // that name, but falls back to the default if the kind differs.
    if (!paramsOf_ || p.kind == AnimatorParameterKind::Trigger) continue;
    const int old = paramsOf_->FindParameter(p.name);
    if (old >= 0 && paramsOf_->parameters[old].kind == p.kind && static_cast<std::size_t>(old) < values_.size())
      values[k] = values_[old];
  }
  // Replaced only after the loop, which still reads the old values by their old indices. Both
  // members change together because an index found in paramsOf_ is used in values_.
  values_ = std::move(values);
  paramsOf_ = bound_;
  layers_.resize(bound_->layers.size());
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    const AnimatorLayer& l = bound_->layers[k];
    layers_[k].current = Fresh(l.defaultState, 0);
    layers_[k].weight = k == 0 ? 1.0f : l.weight;
  }
  if (bound_->humanoid) BuildSkeleton();
}

// Uses an object of the bone's name where one exists below this object, and creates the others. A
// parent has to stand earlier in the table than its children; otherwise its slot is still empty
// and the child hangs from the animator's own object.
void Animator::BuildSkeleton() {
  const auto& table = HumanBoneTable();
  for (int k = 0; k < kHumanBoneCount; ++k) {
    // Bones found for an earlier controller are kept along with their rest rotation. Reading it
    // again would take a posed rotation for the rest.
    if (bones_[k]) continue;
    const HumanBoneInfo& info = table[k];
    if (GameObject* existing = FindDescendantNamed(gameObject(), info.name)) {
      bones_[k] = &existing->transform();
      rest_[k] = existing->transform().localRotation();
      continue;
    }
    GameObject* parent = &gameObject();
    if (info.parent)
      if (Transform* p = bones_[static_cast<int>(*info.parent)].get()) parent = &p->gameObject();
    GameObject* bone = parent->AddChild(std::make_unique<GameObject>(info.name));
    bone->layer = gameObject().layer;
    bone->transform().setLocalPosition(info.restPosition);
    bones_[k] = &bone->transform();
    rest_[k] = Quat(1, 0, 0, 0);
  }
  skeleton_ = true;
}

// Makes the record of a state that has not advanced yet. The inclusive start lets an event or exit
// time exactly at the starting time count once.
Animator::Playback Animator::Fresh(int state, double time) {
  Playback p;
  p.state = state;
  p.time = time;
  p.lastFrom = time;
  p.lastInclusive = true;
  p.fresh = true;
  return p;
}

// ---- Warnings --------------------------------------------------------------------------------

std::string Animator::Who() const {
  return "Animator on " + gameObject().path();
}

// The key decides what counts as a repeat, not the text, so a call made each frame with the same
// mistake logs one line. The keys also appear in the dump.
void Animator::WarnOnce(const std::string& key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning(Who() + ": " + message);
}

// ---- Parameters ------------------------------------------------------------------------------

Animator::ParamValue* Animator::FindParam(const std::string& name, AnimatorParameterKind kind, bool orTrigger) {
  // Looks the name up in paramsOf_, not bound_, so parameters can be set and read while the
  // controller is taken away. A wrong name or kind gives a warning and null, which makes setters
  // do nothing and getters return false or 0.
  EnsureBound();
  const int k = paramsOf_ ? paramsOf_->FindParameter(name) : -1;
  if (k < 0 || static_cast<std::size_t>(k) >= values_.size()) {
    WarnOnce("parameter:" + name, "no parameter \"" + name + "\"");
    return nullptr;
  }
  const AnimatorParameterKind has = paramsOf_->parameters[k].kind;
  if (has != kind && !(orTrigger && has == AnimatorParameterKind::Trigger)) {
    WarnOnce("kind:" + name + ":" + ToString(kind),
             "parameter \"" + name + "\" is a " + ToString(has) + ", not a " + ToString(kind));
    return nullptr;
  }
  return &values_[k];
}

void Animator::SetBool(const std::string& name, bool value) {
  if (ParamValue* p = FindParam(name, AnimatorParameterKind::Bool, false)) p->b = value;
}
bool Animator::GetBool(const std::string& name) {
  // Passing true lets a trigger be read as a bool, for callers that ask whether it is still
  // waiting.
  ParamValue* p = FindParam(name, AnimatorParameterKind::Bool, true);
  return p && p->b;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (ParamValue* p = FindParam(name, AnimatorParameterKind::Float, false)) {
    p->f = value;
    // A direct set also stops the damping, or the next damped call would go on with the speed of
    // the old movement.
    p->dampVelocity = 0;
  }
}
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  ParamValue* p = FindParam(name, AnimatorParameterKind::Float, false);
  if (!p) return;
  if (dampTime <= 0) {
    p->f = value;
    p->dampVelocity = 0;
    return;
  }
  // Moves only part of the way to the target, so the caller repeats it each frame; the velocity
  // kept in the parameter links one call to the next.
  p->f = SmoothDamp(p->f, value, p->dampVelocity, dampTime, deltaTime);
}
float Animator::GetFloat(const std::string& name) {
  ParamValue* p = FindParam(name, AnimatorParameterKind::Float, false);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (ParamValue* p = FindParam(name, AnimatorParameterKind::Int, false)) p->i = value;
}
int Animator::GetInteger(const std::string& name) {
  ParamValue* p = FindParam(name, AnimatorParameterKind::Int, false);
  return p ? p->i : 0;
}
void Animator::SetTrigger(const std::string& name) {
  // The trigger stays set until a transition that tests it is taken or ResetTrigger clears it. Two
  // calls before that count as one.
  if (ParamValue* p = FindParam(name, AnimatorParameterKind::Trigger, false)) p->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (ParamValue* p = FindParam(name, AnimatorParameterKind::Trigger, false)) p->b = false;
}
int Animator::parameterCount() {
  EnsureBound();
  return paramsOf_ ? static_cast<int>(paramsOf_->parameters.size()) : 0;
}

// ---- Layers and states -------------------------------------------------------------------------

int Animator::layerCount() {
  EnsureBound();
  return static_cast<int>(layers_.size());
}

// Gives null for an index out of range and when there is no controller. A result that is not null
// therefore also means bound_ is set, which callers rely on when they index its layers.
Animator::LayerRuntime* Animator::Layer(int layer) {
  EnsureBound();
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return nullptr;
  return &layers_[layer];
}

std::string Animator::GetLayerName(int layer) {
  return Layer(layer) ? bound_->layers[layer].name : std::string();
}

int Animator::GetLayerIndex(const std::string& name) {
  EnsureBound();
  return bound_ ? bound_->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) {
  LayerRuntime* L = Layer(layer);
  return L ? L->weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  LayerRuntime* L = Layer(layer);
  if (!L) {
    if (bound_) WarnOnce("layer:" + std::to_string(layer), "no layer " + std::to_string(layer));
    return;
  }
  if (layer == 0) return;  // the base layer always plays at full weight
  L->weight = Clamp01(weight);
}

float Animator::Length(const AnimatorState& s) {
  if (!s.blend) return s.length;
  // The length of a blend follows its parameter: weights 0.25 and 0.75 on motions of 1 s and 0.6 s
  // give 0.25 + 0.45 = 0.7 s. If the sum is 0, the state's own length is used.
  const float v = static_cast<std::size_t>(s.blend->parameter) < values_.size() ? values_[s.blend->parameter].f : 0.0f;
  s.blend->Weights(v, blendWeights_);
  float len = 0;
  for (std::size_t k = 0; k < blendWeights_.size(); ++k) len += blendWeights_[k] * s.blend->motions[k].length;
  return len > 0 ? len : s.length;
}

float Animator::Rate(const AnimatorState& s) {
  float r = s.speed;
  if (s.speedParameter >= 0 && static_cast<std::size_t>(s.speedParameter) < values_.size())
    r *= values_[s.speedParameter].f;
  // A negative product counts as 0, so a state can stand still but not run backwards: speed 2 with
  // a parameter of 0.5 gives 1, with -0.5 gives 0.
  return std::max(0.0f, r);
}

// The caller makes sure that the layer exists and the state index is not negative. The time is not
// wrapped: 2.25 means a quarter into the third round.
AnimatorStateInfo Animator::InfoOf(int layer, const Playback& playing) {
  AnimatorStateInfo info;
  const AnimatorState& s = bound_->layers[layer].states[playing.state];
  info.name = s.name;
  info.normalizedTime = static_cast<float>(playing.time);
  info.length = Length(s);
  info.speed = Rate(s);
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
  LayerRuntime* L = Layer(layer);
  if (!L || L->current.state < 0) return {};
  return InfoOf(layer, L->current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
  LayerRuntime* L = Layer(layer);
  // After a fade ends, next still holds its last record, so the flag decides whether it means
  // anything.
  if (!L || !L->fading) return {};
  return InfoOf(layer, L->next);
}

bool Animator::IsInTransition(int layer) {
  LayerRuntime* L = Layer(layer);
  return L && L->fading;
}

// During a fade this is still the state being left; the new one counts as current once the fade is
// over.
const std::string& Animator::GetCurrentStateName(int layer) {
  LayerRuntime* L = Layer(layer);
  if (!L || L->current.state < 0) return kNoName;
  return bound_->layers[layer].states[L->current.state].name;
}

bool Animator::IsInState(int layer, std::string_view name) {
  const std::string& n = GetCurrentStateName(layer);
  return !n.empty() && n == name;
}

bool Animator::HasState(int layer, std::string_view name) {
  return Layer(layer) && bound_->layers[layer].FindState(name) >= 0;
}

// Returns the state's index, or -1 after a warning. For layer -1 the first layer that has the
// state is written back, so on success the caller can index layers_ without a check.
int Animator::ResolveState(const std::string& name, int& layer) {
  EnsureBound();
  if (!bound_) {
    WarnOnce("nocontroller:" + name, "no controller to play \"" + name + "\" on");
    return -1;
  }
  if (layer == -1) {
    for (std::size_t k = 0; k < bound_->layers.size(); ++k) {
      const int s = bound_->layers[k].FindState(name);
      if (s >= 0) {
        layer = static_cast<int>(k);
        return s;
      }
    }
  } else if (Layer(layer)) {
    const int s = bound_->layers[layer].FindState(name);
    if (s >= 0) return s;
  } else {
    WarnOnce("layer:" + std::to_string(layer), "no layer " + std::to_string(layer));
    return -1;
  }
  WarnOnce("state:" + name, "no state \"" + name + "\"" + (layer >= 0 ? " in layer " + std::to_string(layer) : ""));
  return -1;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  const int s = ResolveState(stateName, layer);
  if (s < 0) return;
  LayerRuntime& L = layers_[layer];
  if (normalizedTime == kKeepTime) {
    // Lets a caller ask for the same state each frame without restarting it. During a fade the
    // call does go through: it drops the fade and starts the state from 0.
    if (L.current.state == s && !L.fading) return;
    normalizedTime = 0;
  }
  L.fading = false;
  L.current = Fresh(s, normalizedTime);
}

void Animator::Restart(int layer, float normalizedTime) {
  LayerRuntime* L = Layer(layer);
  if (!L || L->current.state < 0) return;
  // In the middle of a fade the state being left starts again and the incoming one is dropped.
  L->fading = false;
  L->current = Fresh(L->current.state, normalizedTime);
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer, float normalizedOffset) {
  int l = layer;
  const int s = ResolveState(stateName, l);
  if (s < 0) return;
  const LayerRuntime& L = layers_[l];
  // The duration is a share of the state being left: 0.25 of a 2 s state is 0.5 s. During a fade
  // that is the incoming state, because CrossFadeInFixedTime makes it current before it starts the
  // new fade.
  const AnimatorState& from = bound_->layers[l].states[L.fading ? L.next.state : L.current.state];
  CrossFadeInFixedTime(stateName, normalizedDuration * Length(from), l, normalizedOffset);
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer, float normalizedOffset) {
  const int s = ResolveState(stateName, layer);
  if (s < 0) return;
  LayerRuntime& L = layers_[layer];
  // Only two states can blend, so a running fade is finished at once and its target, with the time
  // it has reached, becomes the start of the new one.
  if (L.fading) {
    L.current = L.next;
    L.fading = false;
  }
  if (L.current.state == s) return;
  if (seconds <= 0) {
    L.current = Fresh(s, normalizedOffset);
    return;
  }
  L.next = Fresh(s, normalizedOffset);
  L.fading = true;
  L.fadeElapsed = 0;
  L.fadeDuration = seconds;
}

// ---- Humanoid ----------------------------------------------------------------------------------

bool Animator::isHuman() {
  EnsureBound();
  return bound_ && bound_->humanoid;
}

Transform* Animator::GetBoneTransform(HumanBone bone) {
  EnsureBound();
  const int k = static_cast<int>(bone);
  // Bones stay available after the controller is taken away, since Bind leaves the skeleton alone.
  if (!skeleton_ || k < 0 || k >= kHumanBoneCount) return nullptr;
  return bones_[k].get();
}

// ---- IK ------------------------------------------------------------------------------------------

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  // RunIKPass clears the look-at values before it calls the components, so a value set at any
  // other time would be lost. It also means that a component has to set them again each frame.
  if (!inIK_) {
    WarnOnce("ik:weight", "look-at weights are set only during the IK pass (OnAnimatorIK)");
    return;
  }
  look_.weight = Clamp01(weight);
  look_.body = Clamp01(bodyWeight);
  look_.head = Clamp01(headWeight);
  look_.eyes = Clamp01(eyesWeight);
  look_.clamp = Clamp01(clampWeight);
}

void Animator::SetLookAtPosition(Vec3 worldPosition) {
  if (!inIK_) {
    WarnOnce("ik:position", "the look-at position is set only during the IK pass (OnAnimatorIK)");
    return;
  }
  look_.position = worldPosition;
}

// ---- The animation step ----------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions have to hold. An empty list holds too, which lets a transition depend on its
  // exit time alone.
  for (const AnimatorCondition& c : t.conditions) {
    // The cast turns a negative index into a huge one, so this test also stops those.
    if (static_cast<std::size_t>(c.parameter) >= values_.size()) return false;
    const ParamValue& v = values_[c.parameter];
    const bool isInt = bound_->parameters[c.parameter].kind == AnimatorParameterKind::Int;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::True:
      case ConditionMode::Trigger: ok = v.b; break;
      case ConditionMode::False: ok = !v.b; break;
      case ConditionMode::Greater: ok = isInt ? v.i > c.intThreshold : v.f > c.threshold; break;
      case ConditionMode::Less: ok = isInt ? v.i < c.intThreshold : v.f < c.threshold; break;
      case ConditionMode::Equals: ok = isInt ? v.i == c.intThreshold : v.f == c.threshold; break;
      case ConditionMode::NotEqual: ok = isInt ? v.i != c.intThreshold : v.f != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// A looping state with an exit time below 1 may leave each time the fraction passes (checked on
// the interval of the last advance); otherwise once normalised time has reached the exit time.
bool Animator::ExitTimeReached(const AnimatorState& s, const Playback& p, float exitTime) const {
  // With exit time 0.75, an advance from 1.6 to 1.8 passes 1.75 and the state may leave; the next
  // one, from 1.8 to 2.0, has to wait for 2.75. A state that does not loop may leave at any time
  // from 0.75 on.
  if (s.loop && exitTime < 1) return Crossed(p.lastFrom, p.time, p.lastInclusive, exitTime, true);
  return p.time >= exitTime;
}

void Animator::Fire(LayerRuntime& L, const AnimatorTransition& t) {
  // Triggers are used up only here, when the transition is really taken. One that waits for its
  // exit time leaves them set.
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == ConditionMode::Trigger) values_[c.parameter].b = false;
  if (t.duration <= 0) {
    L.current = Fresh(t.to, t.offset);
    return;
  }
  L.next = Fresh(t.to, t.offset);
  L.fading = true;
  L.fadeElapsed = 0;
  L.fadeDuration = t.duration;
}

// Takes at most one transition per call. Those from any state come before the state's own, and
// within each list the first that fits wins, so the order in the controller is the priority.
void Animator::EvaluateTransitions(const AnimatorLayer& layer, LayerRuntime& L) {
  if (L.current.state < 0) return;
  const AnimatorState& cur = layer.states[L.current.state];
  for (const AnimatorTransition& t : layer.anyState) {
    // Without this, a condition that stays true would start the same state over again at each
    // check.
    if (t.to == L.current.state && !t.canTransitionToSelf) continue;
    if (t.hasExitTime && !ExitTimeReached(cur, L.current, t.exitTime)) continue;
    if (!ConditionsHold(t)) continue;
    Fire(L, t);
    return;
  }
  for (const AnimatorTransition& t : cur.transitions) {
    if (t.hasExitTime && !ExitTimeReached(cur, L.current, t.exitTime)) continue;
    if (!ConditionsHold(t)) continue;
    Fire(L, t);
    return;
  }
}

void Animator::AdvancePlayback(const AnimatorLayer& layer, Playback& p, float dt, bool collect) {
  if (p.state < 0) return;
  const AnimatorState& s = layer.states[p.state];
  const double from = p.time;
  const bool inclusive = p.fresh;
  // Time counts in lengths of the state: 0.1 s at rate 2 in a state of 0.5 s adds 0.4. It is not
  // wrapped or capped here; the whole part counts the rounds, and AddStatePose brings it into
  // range for sampling.
  const double to = from + static_cast<double>(dt) * Rate(s) / Length(s);
  p.time = to;
  p.lastFrom = from;
  p.lastInclusive = inclusive;
  p.fresh = false;
  // A layer of weight 0 still moves its time on but fires no events.
  if (!collect || s.events.empty()) return;
  if (!s.loop) {
    for (const AnimationEvent& e : s.events)
      if (Crossed(from, to, inclusive, e.time, false)) pendingEvents_.push_back(&e);
    return;
  }
  // Each play-through k covers [k, k + 1): events in the order they are passed.
  for (double k = std::max(0.0, std::floor(from) - 1); k <= std::floor(to); k += 1)
    for (const AnimationEvent& e : s.events) {
      // Going from 0.9 to 1.2 with events at 0.1 and 0.95 gives 0.95 in round 0, then 1.1 in round
      // 1. The loop starts one round early so that an event at 1 is found when a fresh state
      // begins exactly at 1.
      const double at = k + e.time;
      if ((at > from || (inclusive && at == from)) && at <= to) pendingEvents_.push_back(&e);
    }
}

void Animator::Advance(float deltaSeconds) {
  EnsureBound();
  // Written this way round, the test also turns away NaN. A frame of no time skips transitions,
  // pose and IK as well.
  if (!bound_ || !(deltaSeconds > 0)) return;
  // Held for the whole step: an event may take the controller away or swap it.
  const std::shared_ptr<const AnimatorController> c = bound_;
  // An animator speed of 0 or less stops playback and fades, but transitions are still checked and
  // the pose is still written.
  const float dt = deltaSeconds * std::max(0.0f, speed);
  pendingEvents_.clear();
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    const AnimatorLayer& layer = c->layers[k];
    LayerRuntime& L = layers_[k];
    // A running fade is not interrupted by transitions. The check comes before the advance, so a
    // fade that starts here already makes its first step below.
    if (!L.fading) EvaluateTransitions(layer, L);
    const bool collect = L.weight > 0;
    AdvancePlayback(layer, L.current, dt, collect);
    if (L.fading) {
      AdvancePlayback(layer, L.next, dt, collect);
      L.fadeElapsed += dt;
      if (L.fadeElapsed >= L.fadeDuration) {
        // The incoming state keeps the time it reached during the fade, so its motion goes on
        // without a jump.
        L.current = L.next;
        L.fading = false;
      }
    }
  }
  // Events wait until all layers are done, because one may call Play or swap the controller and so
  // change the layers the loop above walks.
  if (!pendingEvents_.empty()) {
    std::vector<const AnimationEvent*> events;
    // Moved out so that a nested change to pendingEvents_ cannot disturb the list being fired;
    // swapped back afterwards to reuse its memory.
    events.swap(pendingEvents_);
    Ref<Animator> self(this);
    FireEvents(events);
    if (!self) return;  // an event removed this animator
    pendingEvents_.swap(events);
    pendingEvents_.clear();
  }
  if (bound_ != c) return;  // an event changed the controller: the new one starts next frame
  if (c->humanoid && skeleton_) ApplyPose();
  RunIKPass();
}

// Gives each event to the first enabled component on this object that has an operation of that
// name. The search is repeated for each event, since the one before may have added, removed or
// disabled components.
void Animator::FireEvents(const std::vector<const AnimationEvent*>& events) {
  Ref<Animator> self(this);
  for (const AnimationEvent* e : events) {
    if (!self) return;
    Component* receiver = nullptr;
    const OpInfo* op = nullptr;
    const auto& comps = gameObject().components();
    for (std::size_t k = 0; k < comps.size() && !receiver; ++k) {
      Component* comp = comps[k].get();
      if (!comp->isActiveAndEnabled()) continue;
      if (const OpInfo* o = comp->type().FindOp(e->operation)) {
        receiver = comp;
        op = o;
      }
    }
    if (!receiver) {
      WarnOnce("event:" + e->operation, "animation event \"" + e->operation + "\" has no receiver");
      continue;
    }
    if (op->params.size() > 1) {
      WarnOnce("event:" + e->operation, "animation event \"" + e->operation + "\": " + receiver->type().name +
                                            "." + e->operation + " takes more than one argument");
      continue;
    }
    std::vector<ArgValue> args;
    // A number converts between int and float, so 2 becomes 2.0 and 1.6 rounds to 2; other kinds
    // have to match. An operation without parameters is called with none, even if the event
    // carries an argument.
    if (op->params.size() == 1) {
      const std::string& kind = op->params[0].kind;
      const ArgValue& a = e->argument;
      ArgValue v;
      bool fits = true;
      if (std::holds_alternative<std::monostate>(a)) v = a;  // the parameter's default value
      else if (kind == "float" && std::holds_alternative<float>(a)) v = a;
      else if (kind == "float" && std::holds_alternative<int>(a)) v = static_cast<float>(std::get<int>(a));
      else if (kind == "int" && std::holds_alternative<int>(a)) v = a;
      else if (kind == "int" && std::holds_alternative<float>(a)) v = static_cast<int>(std::lround(std::get<float>(a)));
      else if (kind == "bool" && std::holds_alternative<bool>(a)) v = a;
      // Parameters whose data form is a string (an audio clip: "synth:reload") take it as it is.
      else if ((kind == "string" || kind == "audio clip") && std::holds_alternative<std::string>(a)) v = a;
      else fits = false;
      if (!fits) {
        WarnOnce("eventarg:" + e->operation, "animation event \"" + e->operation + "\": its argument does not fit " +
                                                 receiver->type().name + "." + e->operation + "(" + kind + ")");
        continue;
      }
      args.push_back(std::move(v));
    }
    op->invoke(*receiver, args);
  }
}

// Adds one state's pose, times its weight, to the sums that ApplyPose clears for each layer and
// evens out afterwards.
void Animator::AddStatePose(const AnimatorLayer& layer, const Playback& p, float weight) {
  if (p.state < 0 || weight <= 0) return;
  const AnimatorState& s = layer.states[p.state];
  // A looping time of 2.25 samples at 0.25; a state that does not loop holds its last pose, so 1.4
  // samples at 1.
  const float t = static_cast<float>(s.loop ? p.time - std::floor(p.time) : std::min(1.0, std::max(0.0, p.time)));
  auto addPose = [&](int poseIndex, float w) {
    if (poseIndex < 0 || w <= 0) return;
    for (const AnimatorPose::Track& track : bound_->poses[poseIndex].tracks) {
      const int b = static_cast<int>(track.bone);
      Quat q = track.Sample(t);
      Vec4 v(q.x, q.y, q.z, q.w);
      // Quaternions q and -q are one rotation: add on the same side of the sum.
      if (glm::dot(poseSum_[b], v) < 0) v = -v;
      poseSum_[b] += v * w;
      // Weights are summed for each bone, because a pose may have no track for some of them.
      poseWeight_[b] += w;
    }
  };
  if (s.blend) {
    const float v = values_[s.blend->parameter].f;
    s.blend->Weights(v, blendWeights_);
    for (std::size_t k = 0; k < blendWeights_.size(); ++k) addPose(s.blend->motions[k].pose, weight * blendWeights_[k]);
  } else {
    addPose(s.pose, weight);
  }
}

// Builds the pose from the base layer up, each layer blending over the result of those below.
// Bones without a track in any playing pose end at their rest rotation, since the result starts as
// no rotation.
void Animator::ApplyPose() {
  std::array<Quat, kHumanBoneCount> result;
  result.fill(Quat(1, 0, 0, 0));
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    const LayerRuntime& L = layers_[k];
    const float layerWeight = k == 0 ? 1.0f : L.weight;
    if (layerWeight <= 0) continue;
    poseSum_.fill(Vec4(0));
    poseWeight_.fill(0);
    // A fade 0.1 s into 0.4 s gives f = 0.25: the old state weighs 0.75 and the new one 0.25.
    const float f = L.fading && L.fadeDuration > 0 ? Clamp01(L.fadeElapsed / L.fadeDuration) : 0.0f;
    const AnimatorLayer& layer = bound_->layers[k];
    AddStatePose(layer, L.current, L.fading ? 1 - f : 1);
    if (L.fading) AddStatePose(layer, L.next, f);
    for (int b = 0; b < kHumanBoneCount; ++b) {
      if (poseWeight_[b] <= 0) continue;
      const Vec4 s = poseSum_[b];
      const float len = glm::length(s);
      // Rotations that cancel out leave no direction to normalise, so the bone keeps what the
      // lower layers gave it.
      if (len < 1e-6f) continue;
      // The quaternion takes w first, while the sum holds it last.
      const Quat q(s.w / len, s.x / len, s.y / len, s.z / len);
      // Bones the layer poses only in part of its blend keep that share of the layers below.
      // Normalised lerp: pose keys and layers blend over small angles, where it matches slerp.
      const float w = layerWeight * std::min(1.0f, poseWeight_[b]);
      // A layer at 0.5 whose poses cover the bone by 0.6 gives w = 0.3, so the bone turns 30% of
      // the way from the lower layers' result.
      result[b] = w >= 1 ? q : Lerp(result[b], q, w);
    }
  }
  for (int b = 0; b < kHumanBoneCount; ++b)
    if (Transform* t = bones_[b].get()) t->setLocalRotation(rest_[b] * result[b]);
}

// Calls OnAnimatorIK once for each layer that asks for it, after the pose is written, so
// components see this frame's bones. They share one set of look-at values: the last one set wins,
// and it is applied once at the end.
void Animator::RunIKPass() {
  look_ = LookAt{};
  bool any = false;
  Ref<Animator> self(this);
  // Holds the controller while its layers are walked, since a callback may replace it.
  const std::shared_ptr<const AnimatorController> c = bound_;
  for (std::size_t k = 0; k < c->layers.size(); ++k) {
    if (!c->layers[k].ikPass) continue;
    any = true;
    inIK_ = true;
    const auto& comps = gameObject().components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (comp->isActiveAndEnabled()) comp->OnAnimatorIK(static_cast<int>(k));
      // Tested before anything else is touched, because the callback may have destroyed this
      // animator and its members with it.
      if (!self) return;
    }
    inIK_ = false;
  }
  if (any && skeleton_ && look_.weight > 0) ApplyLookAt();
}

void Animator::ApplyLookAt() {
  // A clamp of 0 allows the full 180 degrees, 0.5 allows 90, and 1 allows no turn at all.
  const float maxAngle = 180.0f * (1.0f - look_.clamp);
  auto turn = [&](HumanBone bone, float fraction) {
    Transform* t = bones_[static_cast<int>(bone)].get();
    if (!t || fraction <= 0) return;
    const Vec3 dir = Normalized(look_.position - t->position());
    // A target exactly at the bone gives no direction, so the bone stays as posed.
    if (dir == Vec3(0)) return;
    Quat full = FromToRotation(t->forward(), dir);
    const float angle = Angle(Quat(1, 0, 0, 0), full);
    // With a limit of 90 degrees, a turn of 120 is cut to 90 / 120 = 0.75 of itself. The fraction
    // is applied after that, so a fraction of 0.5 turns the bone 45 degrees.
    if (angle > maxAngle) full = Slerp(Quat(1, 0, 0, 0), full, angle > 0 ? maxAngle / angle : 0.0f);
    // The turn is measured in world space, so it is multiplied on the left of the bone's world
    // rotation.
    t->setRotation(Slerp(Quat(1, 0, 0, 0), full, fraction) * t->rotation());
  };
  // The chest takes half its share, the head then turns the rest of the way it is allowed.
  turn(HumanBone::Chest, look_.weight * look_.body * 0.5f);
  turn(HumanBone::Head, look_.weight * look_.head);
}

// ---- Dump ------------------------------------------------------------------------------------------

Json Animator::LayersJson() const {
  Json out = Json::array();
  if (!bound_) return out;
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    const LayerRuntime& L = layers_[k];
    const AnimatorLayer& layer = bound_->layers[k];
    Json e = {{"name", layer.name},
              {"weight", L.weight},
              {"state", L.current.state >= 0 ? Json(layer.states[L.current.state].name) : Json(nullptr)},
              {"normalizedTime", L.current.time}};
    if (L.fading) {
      e["next"] = layer.states[L.next.state].name;
      e["nextNormalizedTime"] = L.next.time;
      e["transitionSeconds"] = L.fadeElapsed;
    }
    out.push_back(std::move(e));
  }
  return out;
}

Json Animator::ParametersJson() const {
  Json out = Json::object();
  // Goes by paramsOf_, so the parameters are still listed while the controller is taken away.
  if (!paramsOf_) return out;
  for (std::size_t k = 0; k < paramsOf_->parameters.size() && k < values_.size(); ++k) {
    const AnimatorParameter& p = paramsOf_->parameters[k];
    const ParamValue& v = values_[k];
    switch (p.kind) {
      // JSON has no NaN or infinity, so such a value is written as null.
      case AnimatorParameterKind::Float: out[p.name] = std::isfinite(v.f) ? Json(v.f) : Json(nullptr); break;
      case AnimatorParameterKind::Int: out[p.name] = v.i; break;
      case AnimatorParameterKind::Bool:
      case AnimatorParameterKind::Trigger: out[p.name] = v.b; break;
    }
  }
  return out;
}

CAPE_REGISTER(Animator) {
  b.field("controller", &Animator::controller);
  b.field("applyRootMotion", &Animator::applyRootMotion);
  b.field("speed", &Animator::speed);
  b.field("updateMode", &Animator::updateMode);
  b.stateFn("layers", [](const Animator& a) { return AnimatorJson{a.LayersJson()}; });
  b.stateFn("parameters", [](const Animator& a) { return AnimatorJson{a.ParametersJson()}; });
  // Reads the members directly, since isHuman() may bind a controller and cannot be called on a
  // const animator.
  b.stateFn("isHuman", [](const Animator& a) { return a.bound_ && a.bound_->humanoid; });
  b.state("skeleton", &Animator::skeleton_);
  b.stateFn("lookAtWeight", [](const Animator& a) { return a.look_.weight; });
  b.stateFn("lookAtBodyWeight", [](const Animator& a) { return a.look_.body; });
  b.stateFn("lookAtPosition", [](const Animator& a) { return a.look_.position; });
  b.state("warned", &Animator::warned_);
  b.op("SetBool", &Animator::SetBool);
  // Picks the form without damping; the damped one is not offered as an operation.
  b.op("SetFloat", static_cast<void (Animator::*)(const std::string&, float)>(&Animator::SetFloat));
  b.op("SetInteger", &Animator::SetInteger);
  b.op("SetTrigger", &Animator::SetTrigger);
  b.op("ResetTrigger", &Animator::ResetTrigger);
  b.op("Play", &Animator::Play);
  b.op("Restart", &Animator::Restart);
  b.op("CrossFadeInFixedTime", &Animator::CrossFadeInFixedTime);
  b.op("SetLayerWeight", &Animator::SetLayerWeight);
}

}  // namespace cape
