#pragma once
// Animator controllers: the parameters, layered state machines, poses and animation events an
// Animator plays, read from JSON files under assets/animators/. A controller is immutable once
// read and shared by every animator that uses it.
//
// File format (every key but "layers" may be left out; unknown keys are errors):
//
//   {"humanoid": true,                    // drives the humanoid skeleton (HumanBones.h)
//    "parameters": [
//      {"name": "OnGround", "kind": "bool", "default": true},    // kinds: bool, float, int, trigger
//      {"name": "Forward", "kind": "float", "default": 0},
//      {"name": "meleeAttack", "kind": "trigger"}],
//    "poses": {                            // bone name -> local euler degrees at normalised times
//      "Idle": [{"time": 0, "bones": {"Spine": [2, 0, 0], "LeftUpperArm": [0, 0, -75]}},
//               {"time": 1, "bones": {"Spine": [4, 0, 0]}}]},
//    "layers": [
//      {"name": "Base Layer",
//       "weight": 1,                       // 0..1; layer 0 always plays at full weight
//       "ikPass": true,                    // calls OnAnimatorIK(layer) on the object's components
//       "defaultState": "Grounded",        // default: the first state
//       "anyState": [TRANSITION, ...],     // tried before the current state's own transitions
//       "states": [
//         {"name": "Grounded",
//          "length": 1,                    // seconds of one play-through at speed 1 (> 0; not
//                                          // given for a blend, which takes its motions')
//          "loop": true,                   // default false
//          "speed": 1,                     // default 1, at least 0
//          "speedParameter": "RunSpeed",   // optional float parameter multiplying the speed
//          "pose": "Idle",                 // optional pose name, or instead a 1D blend:
//          "blend": {"parameter": "Forward",
//                    "motions": [{"pose": "Idle", "threshold": 0, "length": 2},
//                                {"pose": "Run", "threshold": 1, "length": 0.7}]},
//          "events": [{"time": 0.4, "operation": "ApplyDamageToTarget", "argument": 10}],
//          "transitions": [TRANSITION, ...]}]}]}
//
//   TRANSITION:
//     {"to": "Airborne",
//      "conditions": [{"parameter": "OnGround", "mode": "false"}],
//      "hasExitTime": false, "exitTime": 0.9,   // exit time as normalised time of the source
//      "duration": 0.1,                         // crossfade, seconds (0: a cut)
//      "offset": 0,                             // normalised start time in the destination
//      "canTransitionToSelf": false}            // any-state only: may restart the current state
//
//   Condition modes: "true"/"false" (bool), "trigger" (trigger), "greater"/"less"/"equals"/
//   "notEqual" with a "threshold" (float, or int with a whole-number threshold). A transition
//   needs conditions, an exit time, or both; all its conditions must hold.
//
// A blend state's length is the blend of its motions' lengths by their weights (motions stay
// in step). Event times are normalised (0..1); "argument" is a bool, number, string, or left
// out; it is converted to the operation's parameter when the event fires.
//
// Errors (malformed JSON, unknown parameter or state, wrong kind, bad values) throw a DataError
// naming the file and the JSON pointer of the bad value.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/data/Codecs.h"

namespace cape {

enum class AnimatorParameterKind { Float, Int, Bool, Trigger };
const char* ToString(AnimatorParameterKind kind);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Float;
  // The default value, in the member of its kind (bool and trigger both use b).
  float f = 0;
  int i = 0;
  bool b = false;
};

enum class ConditionMode { True, False, Trigger, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::True;
  float threshold = 0;  // float parameters
  int intThreshold = 0; // int parameters
};

struct AnimatorTransition {
  int to = -1;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;   // normalised time of the source state
  float duration = 0;   // crossfade in seconds
  float offset = 0;     // normalised start time in the destination
  bool canTransitionToSelf = false;
};

struct AnimationEvent {
  float time = 0;  // normalised, 0..1
  std::string operation;
  ArgValue argument;  // monostate when the file gives none
};

// Local rotations of some bones over a normalised time of 0..1, linear between keys and held
// before the first key and after the last.
struct AnimatorPose {
  struct Track {
    HumanBone bone = HumanBone::Hips;
    std::vector<float> times;  // ascending
    std::vector<Quat> rotations;
    Quat Sample(float t) const;
  };
  std::string name;
  std::vector<Track> tracks;
};

struct BlendMotion {
  int pose = -1;  // index into the controller's poses
  float threshold = 0;
  float length = 1;  // seconds
};

struct BlendTree1D {
  int parameter = -1;  // a float parameter
  std::vector<BlendMotion> motions;  // thresholds strictly ascending
  // Weights of the motions for parameter value v: the two neighbours share linearly, beyond
  // the ends the end motion takes all. `out` has one entry per motion.
  void Weights(float v, std::vector<float>& out) const;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds; a blend's first motion's (the animator blends the motions' lengths)
  bool loop = false;
  float speed = 1;
  int speedParameter = -1;  // a float parameter, or -1
  int pose = -1;            // a pose, or -1 (the rest pose)
  std::unique_ptr<BlendTree1D> blend;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  bool ikPass = false;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;
  int FindState(std::string_view name) const;  // -1 when absent
};

class AnimatorController {
public:
  // The file as given to the loader (an absolute or working-directory path).
  std::string file;
  // The name data uses for it (relative to the assets folder), or the file when read directly.
  std::string assetName;
  bool humanoid = false;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorPose> poses;
  std::vector<AnimatorLayer> layers;

  int FindParameter(std::string_view name) const;  // -1 when absent
  int FindLayer(std::string_view name) const;      // -1 when absent
  int FindPose(std::string_view name) const;       // -1 when absent
  bool hasPoses() const { return !poses.empty(); }

  // Reads a controller from parsed JSON; errors name `file` and the JSON pointer.
  static std::shared_ptr<const AnimatorController> FromJson(const Json& j, const std::string& file);
  // Reads a controller file (malformed JSON reports its line and column).
  static std::shared_ptr<const AnimatorController> Load(const std::string& path);

private:
  std::map<std::string, int, std::less<>> parameterIndex_;
  friend class ControllerReader;
};

// A controller reference in data: the controller file's path relative to the assets folder
// ("animators/Humanoid.json"), or null for none. Loaded and checked when the data is read.
struct AnimatorControllerRef {
  std::shared_ptr<const AnimatorController> asset;
  explicit operator bool() const { return static_cast<bool>(asset); }
  bool operator==(const AnimatorControllerRef& o) const { return asset == o.asset; }
  const AnimatorController* operator->() const { return asset.get(); }
};

// Loads (once per engine, cached by relative path) a controller of the current assets folder.
// Errors in the controller name its file and the place in it; a missing file or a path outside
// the assets folder is reported at `ctx`'s place when given.
AnimatorControllerRef LoadAnimatorController(const std::string& relative, ReadContext* ctx = nullptr);

template <> struct FieldCodec<AnimatorControllerRef> {
  static void Read(const Json& j, AnimatorControllerRef& v, ReadContext& ctx);
  static Json Write(const AnimatorControllerRef& v) { return v.asset ? Json(v.asset->assetName) : Json(nullptr); }
};

}  // namespace cape
