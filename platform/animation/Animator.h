#pragma once
// The animator component: plays an AnimatorController on its object. Each frame, in the
// animation phase (after Update and the timed sequences, before LateUpdate), the
// AnimationSystem advances every enabled animator on an active object:
//   1. per layer, unless a crossfade is running: the first transition whose conditions hold
//      (any-state transitions first, then the current state's, in file order) fires; the
//      triggers in its conditions are consumed;
//   2. per layer: the current state (and a crossfade's destination) advance by
//      dt x speed x state speed x speed parameter / state length in normalised time;
//   3. animation events whose time was crossed fire (a looping state's again at each wrap; both
//      states of a crossfade), on layers of weight above 0, in layer order: each calls its operation on the first enabled
//      component of the object whose type has an operation of that name (none: one warning);
//   4. a humanoid controller's poses are blended into the bone transforms;
//   5. the IK pass: OnAnimatorIK(layer) on every enabled component of the object, for each
//      layer marked ikPass; then the look-at set during those calls turns the chest and head.
// A frame time of 0 (time scale 0) skips the whole step: nothing advances or fires.
//
// Normalised time counts play-throughs: 0.5 is half way through the first, 1 the end of it, and
// it keeps growing past 1 for looping and non-looping states alike (a non-looping state holds its
// last pose). During a crossfade the "current" state is the source; the destination is "next".
//
// Unknown parameter, state or layer names have no effect (reads return 0 / false) and log one
// warning per name per animator.
//
// The controller can be taken away (set to null) and given back. Without a controller there
// are no layers or states, and nothing is posed; the parameter values are kept and can still be
// set and read. A controller assigned later (the same or another) starts every layer in its
// default state at time 0 with its default weight; parameters of the same name and kind keep
// their values, the others take their defaults; pending triggers are cleared.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/HumanBones.h"
#include "platform/data/Reflection.h"

namespace cape {

class AnimationSystem;

// Stored as integers in data: 0 = scaled frame time, 1 = the same (no separate physics-rate
// animation here), 2 = real frame time (animates through time scale 0).
enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };
CAPE_ENUM_RANGE(AnimatorUpdateMode, AnimatorUpdateMode::Normal, AnimatorUpdateMode::UnscaledTime);

struct AnimatorStateInfo {
  std::string name;           // empty when the layer plays nothing
  float normalizedTime = 0;   // see the header comment
  float length = 0;           // seconds of one play-through at speed 1 (a blend's current length)
  float speed = 1;            // state speed x its speed parameter
  bool loop = false;
  bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

// Private state shown in the runner's dump as plain JSON (the dump only writes it).
struct AnimatorJson {
  Json value;
};
template <> struct FieldCodec<AnimatorJson> {
  static void Read(const Json&, AnimatorJson&, ReadContext& ctx) { ctx.Fail("animator state is not set from data"); }
  static Json Write(const AnimatorJson& v) { return v.value; }
};

class Animator : public Component {
  CAPE_COMPONENT(Animator)
public:
  // Play(name) without a time: keeps the time when the state already plays, else starts at 0.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  AnimatorControllerRef controller;
  bool applyRootMotion = false;  // the poses carry no root motion: the flag is kept for users
  float speed = 1;               // playback rate of every layer; below 0 counts as 0
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- Controller -----------------------------------------------------------------------------
  const AnimatorControllerRef& runtimeAnimatorController() const { return controller; }
  // Same as assigning `controller`; the change takes effect at once.
  void set_runtimeAnimatorController(AnimatorControllerRef c);

  // ---- Parameters -----------------------------------------------------------------------------
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name);  // also reads whether a trigger is set
  void SetFloat(const std::string& name, float value);
  // Moves the value towards `value` with a smooth-damp of `dampTime` seconds over `deltaTime`.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  float GetFloat(const std::string& name);
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name);
  // A trigger stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  int parameterCount();

  // ---- Layers and states ----------------------------------------------------------------------
  int layerCount();
  std::string GetLayerName(int layer);
  int GetLayerIndex(const std::string& name);  // -1 when absent
  float GetLayerWeight(int layer);             // 0 for an unknown layer; layer 0 is always 1
  void SetLayerWeight(int layer, float weight);  // clamped to 0..1; layer 0 cannot change
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer);  // empty unless crossfading
  bool IsInTransition(int layer);
  const std::string& GetCurrentStateName(int layer);  // "" when none
  bool IsInState(int layer, std::string_view name);
  bool HasState(int layer, std::string_view name);
  // Jumps to a state at once (cancelling a crossfade): queries see it straight away and this
  // frame's animation step advances it. layer -1: the first layer that has the state.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = kKeepTime);
  // Plays the current state of `layer` again from `normalizedTime`.
  void Restart(int layer = 0, float normalizedTime = 0);
  // Crossfades from the current state over a fraction of its length / over seconds. A running
  // crossfade is completed first. Crossfading to the state already playing does nothing.
  void CrossFade(const std::string& stateName, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
  void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = -1, float normalizedOffset = 0);

  // ---- Humanoid -------------------------------------------------------------------------------
  // True while the controller is humanoid.
  bool isHuman();
  // The bone's transform, a child object of this one named after the bone. Bones already
  // present under the object (found by name) are used as they are; missing ones are created
  // when a humanoid controller is bound. Null while no humanoid controller was ever bound.
  Transform* GetBoneTransform(HumanBone bone);

  // ---- IK pass (only from OnAnimatorIK; elsewhere ignored with a warning) -------------------
  // Weights 0..1: overall, chest share, head share, eyes (no eye bones: unused), and the clamp
  // (0: the head may turn all the way, 1: not at all; the limit is 180 x (1 - clamp) degrees).
  // Reset to 0 before each frame's IK pass.
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);
  void SetLookAtPosition(Vec3 worldPosition);
  float lookAtWeight() const { return look_.weight; }
  float lookAtBodyWeight() const { return look_.body; }
  Vec3 lookAtPosition() const { return look_.position; }
  bool inIKPass() const { return inIK_; }

  // One animation step of `deltaSeconds` (the AnimationSystem calls it; tools and benchmarks may).
  void Advance(float deltaSeconds);

private:
  struct Playback {
    int state = -1;
    double time = 0;       // normalised (double: long-running loops keep their precision)
    double lastFrom = 0;   // start of the last advanced interval
    bool lastInclusive = true;
    bool fresh = true;     // `time` itself not yet covered by an advance (events at it fire)
  };
  struct LayerRuntime {
    Playback current, next;
    bool fading = false;
    float fadeElapsed = 0, fadeDuration = 0;  // seconds
    float weight = 1;
  };
  AnimatorStateInfo InfoOf(int layer, const Playback& playing);
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float dampVelocity = 0;
  };
  struct LookAt {
    float weight = 0, body = 0, head = 1, eyes = 0, clamp = 0.5f;
    Vec3 position{0, 0, 0};
  };
  friend class AnimationSystem;

  void EnsureBound();
  void Bind(std::shared_ptr<const AnimatorController> c);
  void BuildSkeleton();
  ParamValue* FindParam(const std::string& name, AnimatorParameterKind kind, bool orTrigger);
  void WarnOnce(const std::string& key, const std::string& message);
  std::string Who() const;
  LayerRuntime* Layer(int layer);
  int ResolveState(const std::string& name, int& layer);
  static Playback Fresh(int state, double time);

  float Length(const AnimatorState& s);
  float Rate(const AnimatorState& s);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorState& s, const Playback& p, float exitTime) const;
  void Fire(LayerRuntime& L, const AnimatorTransition& t);
  void EvaluateTransitions(const AnimatorLayer& layer, LayerRuntime& L);
  void AdvancePlayback(const AnimatorLayer& layer, Playback& p, float dt, bool collect);
  void FireEvents(const std::vector<const AnimationEvent*>& events);
  void ApplyPose();
  void AddStatePose(const AnimatorLayer& layer, const Playback& p, float weight);
  void RunIKPass();
  void ApplyLookAt();

  Json LayersJson() const;
  Json ParametersJson() const;

  // The controller the layer runtime belongs to (differs from `controller` until rebound).
  std::shared_ptr<const AnimatorController> bound_;
  // The controller whose parameter list `values_` follows; kept while the controller is away.
  std::shared_ptr<const AnimatorController> paramsOf_;
  std::vector<ParamValue> values_;
  std::vector<LayerRuntime> layers_;
  std::array<Ref<Transform>, kHumanBoneCount> bones_{};
  std::array<Quat, kHumanBoneCount> rest_{};
  bool skeleton_ = false;
  LookAt look_;
  bool inIK_ = false;
  std::vector<std::string> warned_;
  AnimationSystem* system_ = nullptr;  // the system this animator is listed with while enabled
  std::size_t slot_ = 0;
  // Scratch space of one step, kept to avoid allocations per frame.
  std::vector<const AnimationEvent*> pendingEvents_;
  std::vector<float> blendWeights_;
  std::array<Vec4, kHumanBoneCount> poseSum_{};
  std::array<float, kHumanBoneCount> poseWeight_{};
};

}  // namespace cape
