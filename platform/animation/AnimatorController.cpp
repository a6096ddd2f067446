/*
 * Turns an animator controller's JSON document into an AnimatorController and supplies the
 * sampling and lookup functions used at run time. ControllerReader walks the document in
 * dependency order and replaces names with indices into the controller's lists, so playback needs
 * no name search for them. Malformed or inconsistent input ends the read through ReadContext's
 * Fail, and the code after a Fail relies on it not returning. References in other data files go
 * through LoadAnimatorController, which shares one controller per path while an AnimationSystem
 * exists.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>

#include "platform/animation/AnimationSystem.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/ProjectSettings.h"

namespace cape {

// The words match the "kind" spellings ReadParameters accepts, so its error messages can be copied
// back into a file. The final "?" is reached only by a value outside the enumerators.
const char* ToString(AnimatorParameterKind kind) {
  switch (kind) {
    case AnimatorParameterKind::Float: return "float";
    case AnimatorParameterKind::Int: return "int";
    case AnimatorParameterKind::Bool: return "bool";
    case AnimatorParameterKind::Trigger: return "trigger";
  }
  return "?";
}

// ---- Sampling ------------------------------------------------------------------------------

Quat AnimatorPose::Track::Sample(float t) const {
  // Must come first: front() and back() below are undefined on an empty track.
  if (times.empty()) return Quat(1, 0, 0, 0);
  // Outside its keys a track holds its end rotation. A single-key track also ends here or on the
  // next line, so the scan below has at least two keys to work with.
  if (t <= times.front()) return rotations.front();
  if (t >= times.back()) return rotations.back();
  // Few keys per track: a linear scan beats a binary search here.
  std::size_t k = 1;
  while (k < times.size() && times[k] < t) ++k;
  // Here times[k - 1] < t <= times[k]. Two keys at the same time therefore act as a step: at
  // exactly that time the first of them is returned, just after it the blend starts from the
  // second.
  const float span = times[k] - times[k - 1];
  // Share of the way to key k: with keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25.
  const float f = span > 0 ? (t - times[k - 1]) / span : 1.0f;
  // Normalised lerp: keys are close together, and it costs no trigonometry per bone.
  return Lerp(rotations[k - 1], rotations[k], f);
}

// Gives one weight per motion, summing to 1, with at most two neighbours above 0. Relies on
// thresholds rising strictly, which ReadBlend enforces.
void BlendTree1D::Weights(float v, std::vector<float>& out) const {
  // Clears whatever an earlier call left in the vector, so a reused buffer carries no stale
  // weights.
  out.assign(motions.size(), 0.0f);
  if (motions.empty()) return;
  // Values beyond either end are clamped to the end motion, not extrapolated. A blend with one
  // motion gives it full weight for every v.
  if (v <= motions.front().threshold) {
    out.front() = 1;
    return;
  }
  if (v >= motions.back().threshold) {
    out.back() = 1;
    return;
  }
  for (std::size_t k = 1; k < motions.size(); ++k) {
    // The first threshold at or above v closes the interval; the earlier ones were all below v.
    if (v <= motions[k].threshold) {
      const float a = motions[k - 1].threshold, b = motions[k].threshold;
      // The divisor cannot be 0 since equal thresholds are refused on reading. With thresholds 0,
      // 2, 6 and v = 3: k = 2, f = (3 - 2) / (6 - 2) = 0.25, and the weights are 0, 0.75, 0.25.
      const float f = (v - a) / (b - a);
      out[k - 1] = 1 - f;
      out[k] = f;
      return;
    }
  }
}

// Returns the index in `states`, or -1. Names are unique within a layer once it has been read, so
// the first match is the only one; the same name may occur in another layer.
int AnimatorLayer::FindState(std::string_view n) const {
  for (std::size_t k = 0; k < states.size(); ++k)
    if (states[k].name == n) return static_cast<int>(k);
  return -1;
}

// Answers from the name map that ReadParameters fills in step with `parameters`, so the result is
// a valid index into that list, or -1 for an unknown name.
int AnimatorController::FindParameter(std::string_view n) const {
  auto it = parameterIndex_.find(n);
  return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindLayer(std::string_view n) const {
  for (std::size_t k = 0; k < layers.size(); ++k)
    if (layers[k].name == n) return static_cast<int>(k);
  return -1;
}

// The index stays valid while the layers are read because poses are only appended, and all of them
// before the first state refers to one.
int AnimatorController::FindPose(std::string_view n) const {
  for (std::size_t k = 0; k < poses.size(); ++k)
    if (poses[k].name == n) return static_cast<int>(k);
  return -1;
}

// ---- Reading -------------------------------------------------------------------------------

// Reads one controller document. Every Fail names the file and the JSON pointer of the value
// being read (kept by the ReadContext's scopes).
class ControllerReader {
public:
  ControllerReader(AnimatorController& c, const std::string& file) : c_(c) { ctx_.file = file; }

  // Parameters and poses must be complete before the layers, since states, blends and conditions
  // look both up by name and fail on an unknown one. The order of the keys in the file does not
  // matter. Sections other than "layers" may be left out.
  void Read(const Json& root) {
    if (!root.is_object()) ctx_.Fail("expected an animator controller object, found " + JsonTypeName(root));
    Keys(root, {"humanoid", "parameters", "poses", "layers"}, "an animator controller");
    if (root.contains("humanoid")) {
      Scope s(ctx_, "humanoid");
      FieldCodec<bool>::Read(root["humanoid"], c_.humanoid, ctx_);
    }
    if (root.contains("parameters")) {
      Scope s(ctx_, "parameters");
      ReadParameters(root["parameters"]);
    }
    if (root.contains("poses")) {
      Scope s(ctx_, "poses");
      ReadPoses(root["poses"]);
    }
    // Opened before the presence check so that the message about missing layers points at
    // "/layers" and not at the root.
    Scope s(ctx_, "layers");
    if (!root.contains("layers")) ctx_.Fail("missing: a controller needs at least one layer");
    ReadLayers(root["layers"]);
  }

private:
  using Scope = ReadContext::Scope;

  // Refuses misspelt or misplaced keys. Without this check a typo such as "lenght" or "weigth" on
  // an optional key would silently leave the default in force.
  void Keys(const Json& obj, std::initializer_list<const char*> allowed, const char* what) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) {
        Scope s(ctx_, it.key());
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        ctx_.Fail("unknown key \"" + it.key() + "\" of " + what + " (expected " + list + ")");
      }
    }
  }

  // Returns a reference into `obj`, so the document must outlive it. The scope exists only while
  // failing, to make the pointer name the absent key; callers open their own scope before reading
  // the value.
  const Json& Need(const Json& obj, const char* key) {
    if (!obj.contains(key)) {
      Scope s(ctx_, key);
      ctx_.Fail("missing");
    }
    return obj[key];
  }

  void Object(const Json& j, const char* what) {
    if (!j.is_object()) ctx_.Fail(std::string("expected ") + what + ", found " + JsonTypeName(j));
  }
  void Array(const Json& j, const char* what) {
    if (!j.is_array()) ctx_.Fail(std::string("expected a list of ") + what + ", found " + JsonTypeName(j));
  }

  // Empty names are refused because elsewhere an empty state name means that a layer plays
  // nothing, and IsName never matches one.
  std::string Name(const Json& obj, const char* key = "name") {
    const Json& v = Need(obj, key);
    Scope s(ctx_, key);
    std::string n;
    FieldCodec<std::string>::Read(v, n, ctx_);
    if (n.empty()) ctx_.Fail("a name cannot be empty");
    return n;
  }

  // Both bounds are inclusive. An absent key returns `fallback` without a range check, so callers
  // with a mandatory key call Need first; the fallback they pass is then never used.
  float Number(const Json& obj, const char* key, float fallback, float lo, float hi) {
    if (!obj.contains(key)) return fallback;
    Scope s(ctx_, key);
    float v = 0;
    FieldCodec<float>::Read(obj[key], v, ctx_);
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(v >= lo && v <= hi)) ctx_.Fail("out of range: " + obj[key].dump() + " is not within [" + Fmt(lo) + ", " + Fmt(hi) + "]");
    return v;
  }
  bool Flag(const Json& obj, const char* key, bool fallback) {
    if (!obj.contains(key)) return fallback;
    Scope s(ctx_, key);
    bool v = fallback;
    FieldCodec<bool>::Read(obj[key], v, ctx_);
    return v;
  }
  // Callers pass 1e30 for "no limit", which would read oddly in a message. A state speed of -1 is
  // reported as not within [0, infinity].
  static std::string Fmt(float v) {
    if (v >= 1e30f) return "infinity";
    if (v <= -1e30f) return "-infinity";
    std::ostringstream out;
    out << v;
    return out.str();
  }

  // A parameter by name at the current place, optionally of one required kind.
  int Parameter(const Json& obj, const char* key, const AnimatorParameterKind* required) {
    // Name closes its own scope on return, so the key is entered again for the lookup errors to
    // point at the same value. A null `required` accepts every kind; ReadCondition uses that and
    // checks the kind against the mode instead.
    std::string n = Name(obj, key);
    Scope s(ctx_, key);
    int p = c_.FindParameter(n);
    if (p < 0) ctx_.Fail("unknown parameter \"" + n + "\"");
    if (required && c_.parameters[p].kind != *required)
      ctx_.Fail("parameter \"" + n + "\" is a " + ToString(c_.parameters[p].kind) + ", expected a " + ToString(*required));
    return p;
  }

  int Pose(const Json& obj, const char* key) {
    std::string n = Name(obj, key);
    Scope s(ctx_, key);
    int p = c_.FindPose(n);
    if (p < 0) ctx_.Fail("unknown pose \"" + n + "\"");
    return p;
  }

  // A parameter's position in the list becomes its index, which states, blends and conditions
  // store in place of the name.
  void ReadParameters(const Json& list) {
    Array(list, "parameters");
    for (std::size_t k = 0; k < list.size(); ++k) {
      Scope s(ctx_, k);
      const Json& e = list[k];
      Object(e, "a parameter {\"name\", \"kind\", \"default\"}");
      Keys(e, {"name", "kind", "default"}, "a parameter");
      AnimatorParameter p;
      p.name = Name(e);
      {
        const Json& kj = Need(e, "kind");
        Scope sk(ctx_, "kind");
        std::string kind;
        FieldCodec<std::string>::Read(kj, kind, ctx_);
        if (kind == "float") p.kind = AnimatorParameterKind::Float;
        else if (kind == "int") p.kind = AnimatorParameterKind::Int;
        else if (kind == "bool") p.kind = AnimatorParameterKind::Bool;
        else if (kind == "trigger") p.kind = AnimatorParameterKind::Trigger;
        else ctx_.Fail("unknown parameter kind \"" + kind + "\" (expected bool, float, int or trigger)");
      }
      // Needs the kind read above, which decides both the expected JSON type and the field that is
      // filled. Bools and triggers share `b`. Without a default, the parameter keeps its initial
      // values.
      if (e.contains("default")) {
        Scope sd(ctx_, "default");
        const Json& d = e["default"];
        switch (p.kind) {
          case AnimatorParameterKind::Float: FieldCodec<float>::Read(d, p.f, ctx_); break;
          case AnimatorParameterKind::Int: FieldCodec<int>::Read(d, p.i, ctx_); break;
          case AnimatorParameterKind::Bool:
          case AnimatorParameterKind::Trigger: FieldCodec<bool>::Read(d, p.b, ctx_); break;
        }
      }
      if (c_.parameterIndex_.count(p.name)) {
        Scope sn(ctx_, "name");
        ctx_.Fail("parameter \"" + p.name + "\" appears twice");
      }
      // The size before the push is the index the new element will get: 0 for the first parameter.
      // The map and the list must grow together, and the name is copied here before `p` is moved
      // away.
      c_.parameterIndex_.emplace(p.name, static_cast<int>(c_.parameters.size()));
      c_.parameters.push_back(std::move(p));
    }
  }

  // Regroups the data: the file lists bones per key, the controller stores one track of times and
  // rotations per bone. A track holds only the keys that mention its bone, so with keys at 0, 0.5
  // and 1 and a bone given at 0 and 1 only, that bone blends straight across 0.5. An empty key
  // list yields a pose without tracks.
  void ReadPoses(const Json& obj) {
    Object(obj, "an object of pose name to keys");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      Scope s(ctx_, it.key());
      if (it.key().empty()) ctx_.Fail("a pose name cannot be empty");
      AnimatorPose pose;
      pose.name = it.key();
      const Json& keys = it.value();
      Array(keys, "pose keys {\"time\", \"bones\"}");
      // Below the lowest time allowed, 0, so the first key passes the order check.
      float lastTime = -1;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        Scope sk(ctx_, k);
        const Json& key = keys[k];
        Object(key, "a pose key {\"time\", \"bones\"}");
        Keys(key, {"time", "bones"}, "a pose key");
        // Number alone would take a missing time as 0.
        Need(key, "time");
        const float t = Number(key, "time", 0, 0, 1);
        // Equal times are accepted and give a step in the track; only going back is refused, as
        // Sample's scan needs ascending times.
        if (t < lastTime) {
          Scope st(ctx_, "time");
          ctx_.Fail("pose keys must be in order of time");
        }
        lastTime = t;
        const Json& bones = Need(key, "bones");
        Scope sb(ctx_, "bones");
        Object(bones, "an object of bone name to euler angles");
        for (auto b = bones.begin(); b != bones.end(); ++b) {
          Scope sbn(ctx_, b.key());
          auto bone = HumanBoneFromName(b.key());
          if (!bone) ctx_.Fail("unknown bone \"" + b.key() + "\"");
          Vec3 euler;
          FieldCodec<Vec3>::Read(b.value(), euler, ctx_);
          // A track is created when its bone is first mentioned, so bones that no key names have
          // none.
          auto track = std::find_if(pose.tracks.begin(), pose.tracks.end(),
                                    [&](const AnimatorPose::Track& tr) { return tr.bone == *bone; });
          if (track == pose.tracks.end()) {
            pose.tracks.push_back({});
            // push_back may have moved the storage and invalidated the iterator, so it is taken
            // again from the new end.
            track = pose.tracks.end() - 1;
            track->bone = *bone;
          }
          // Times and rotations are always appended as a pair; Sample uses one index for both.
          track->times.push_back(t);
          track->rotations.push_back(Euler(euler));
        }
      }
      c_.poses.push_back(std::move(pose));
    }
  }

  void ReadLayers(const Json& list) {
    Array(list, "layers");
    if (list.empty()) ctx_.Fail("a controller needs at least one layer");
    // States first (every layer), then transitions, so a transition may name any state.
    c_.layers.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
      Scope s(ctx_, k);
      ReadLayerStates(list[k], c_.layers[k]);
      // Each new layer is compared with those before it, which covers every pair once and reports
      // the later one as the duplicate.
      for (std::size_t other = 0; other < k; ++other)
        if (c_.layers[other].name == c_.layers[k].name) {
          Scope sn(ctx_, "name");
          ctx_.Fail("layer \"" + c_.layers[k].name + "\" appears twice");
        }
    }
    // Layer k still matches list[k], since the first pass filled the resized list in place.
    for (std::size_t k = 0; k < list.size(); ++k) {
      Scope s(ctx_, k);
      ReadLayerTransitions(list[k], c_.layers[k]);
    }
  }

  void ReadLayerStates(const Json& e, AnimatorLayer& layer) {
    Object(e, "a layer {\"name\", \"states\", ...}");
    // "anyState" is accepted here but read only in the second pass, by ReadLayerTransitions.
    Keys(e, {"name", "weight", "ikPass", "defaultState", "anyState", "states"}, "a layer");
    layer.name = Name(e);
    layer.weight = Number(e, "weight", 1, 0, 1);
    layer.ikPass = Flag(e, "ikPass", false);
    {
      const Json& states = Need(e, "states");
      Scope s(ctx_, "states");
      Array(states, "states");
      if (states.empty()) ctx_.Fail("a layer needs at least one state");
      // Sized up front so that state k has the same index as in the JSON list;
      // ReadLayerTransitions pairs them by that index.
      layer.states.resize(states.size());
      for (std::size_t k = 0; k < states.size(); ++k) {
        Scope ss(ctx_, k);
        ReadState(states[k], layer.states[k]);
        for (std::size_t other = 0; other < k; ++other)
          if (layer.states[other].name == layer.states[k].name) {
            Scope sn(ctx_, "name");
            ctx_.Fail("state \"" + layer.states[k].name + "\" appears twice in layer \"" + layer.name + "\"");
          }
      }
    }
    // Has to follow the states, as the name is looked up among them. Without the key the layer
    // keeps the default state index it was created with.
    if (e.contains("defaultState")) {
      std::string n = Name(e, "defaultState");
      Scope s(ctx_, "defaultState");
      layer.defaultState = layer.FindState(n);
      if (layer.defaultState < 0) ctx_.Fail("no state \"" + n + "\" in layer \"" + layer.name + "\"");
    }
  }

  // Reads everything of a state but its transitions: that key is let through here and handled once
  // all states have names.
  void ReadState(const Json& e, AnimatorState& st) {
    Object(e, "a state {\"name\", \"length\", ...}");
    Keys(e, {"name", "length", "loop", "speed", "speedParameter", "pose", "blend", "events", "transitions"}, "a state");
    st.name = Name(e);
    st.loop = Flag(e, "loop", false);
    // 0 is allowed and freezes the state; a negative speed is refused.
    st.speed = Number(e, "speed", 1, 0, 1e30f);
    if (e.contains("speedParameter")) {
      const auto kind = AnimatorParameterKind::Float;
      st.speedParameter = Parameter(e, "speedParameter", &kind);
    }
    // Only the combination is refused. A state with neither is accepted, for example one that
    // exists for its events.
    if (e.contains("pose") && e.contains("blend")) {
      Scope s(ctx_, "blend");
      ctx_.Fail("a state has either a pose or a blend, not both");
    }
    if (e.contains("pose")) st.pose = Pose(e, "pose");
    if (e.contains("blend")) {
      Scope s(ctx_, "blend");
      st.blend = std::make_unique<BlendTree1D>();
      ReadBlend(e["blend"], *st.blend);
    }
    if (st.blend) {
      if (e.contains("length")) {
        Scope s(ctx_, "length");
        ctx_.Fail("a blend state takes its length from its motions");
      }
      // A starting value, since a blend's length depends on its current weights. front() is valid
      // because ReadBlend refuses an empty motion list.
      st.length = st.blend->motions.front().length;
    } else {
      Need(e, "length");
      // The lower bound keeps the length away from 0: advancing divides by it to get normalised
      // time. A 0.1 s step in a 0.5 s state adds 0.2.
      st.length = Number(e, "length", 1, 1e-4f, 1e30f);
    }
    if (e.contains("events")) {
      Scope s(ctx_, "events");
      const Json& list = e["events"];
      Array(list, "animation events");
      for (std::size_t k = 0; k < list.size(); ++k) {
        Scope se(ctx_, k);
        const Json& ev = list[k];
        Object(ev, "an event {\"time\", \"operation\", \"argument\"}");
        Keys(ev, {"time", "operation", "argument"}, "an animation event");
        AnimationEvent out;
        Need(ev, "time");
        // A share of one play-through, with both ends allowed, not seconds.
        out.time = Number(ev, "time", 0, 0, 1);
        out.operation = Name(ev, "operation");
        if (ev.contains("argument")) {
          Scope sa(ctx_, "argument");
          const Json& a = ev["argument"];
          // The type written in the file decides the type stored. Integers are tested before
          // numbers because an integer is also a number: 2 is stored as an int, 2.0 as a float.
          // Null counts as no argument; lists and objects fail.
          if (a.is_boolean()) out.argument = a.get<bool>();
          else if (a.is_number_integer()) {
            int v = 0;
            FieldCodec<int>::Read(a, v, ctx_);
            out.argument = v;
          } else if (a.is_number()) out.argument = a.get<float>();
          else if (a.is_string()) out.argument = a.get<std::string>();
          else if (!a.is_null()) ctx_.Fail("expected a bool, number or string argument, found " + JsonTypeName(a));
        }
        st.events.push_back(std::move(out));
      }
      // Events may be listed in any order, unlike pose keys. The stable sort keeps file order
      // among events at the same time.
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
  }

  void ReadBlend(const Json& e, BlendTree1D& blend) {
    Object(e, "a blend {\"parameter\", \"motions\"}");
    Keys(e, {"parameter", "motions"}, "a blend");
    const auto kind = AnimatorParameterKind::Float;
    // Looked up with a required kind, so a blend can be driven by a float parameter only, not by
    // an int.
    blend.parameter = Parameter(e, "parameter", &kind);
    const Json& list = Need(e, "motions");
    Scope s(ctx_, "motions");
    Array(list, "motions {\"pose\", \"threshold\", \"length\"}");
    if (list.empty()) ctx_.Fail("a blend needs at least one motion");
    for (std::size_t k = 0; k < list.size(); ++k) {
      Scope sm(ctx_, k);
      const Json& m = list[k];
      Object(m, "a motion {\"pose\", \"threshold\", \"length\"}");
      Keys(m, {"pose", "threshold", "length"}, "a motion");
      BlendMotion out;
      out.pose = Pose(m, "pose");
      Need(m, "threshold");
      out.threshold = Number(m, "threshold", 0, -1e30f, 1e30f);
      Need(m, "length");
      out.length = Number(m, "length", 1, 1e-4f, 1e30f);
      // Weights relies on this twice: its scan needs ascending thresholds, and equal neighbours
      // would make it divide by 0.
      if (!blend.motions.empty() && out.threshold <= blend.motions.back().threshold) {
        Scope st(ctx_, "threshold");
        ctx_.Fail("motion thresholds must rise from one motion to the next");
      }
      blend.motions.push_back(out);
    }
  }

  // Second pass over a layer. It indexes "states" and its entries without checks because
  // ReadLayerStates has already verified their presence and types; calling it first would break
  // that.
  void ReadLayerTransitions(const Json& e, AnimatorLayer& layer) {
    if (e.contains("anyState")) {
      Scope s(ctx_, "anyState");
      ReadTransitions(e["anyState"], layer, layer.anyState, true);
    }
    const Json& states = e["states"];
    Scope s(ctx_, "states");
    for (std::size_t k = 0; k < states.size(); ++k) {
      if (!states[k].contains("transitions")) continue;
      Scope ss(ctx_, k);
      Scope st(ctx_, "transitions");
      ReadTransitions(states[k]["transitions"], layer, layer.states[k].transitions, false);
    }
  }

  // Serves both lists of a layer; `anyState` tells which one, as only there may a transition
  // restart the playing state. List order is kept because it decides which transition is tried
  // first.
  void ReadTransitions(const Json& list, const AnimatorLayer& layer, std::vector<AnimatorTransition>& out, bool anyState) {
    Array(list, "transitions");
    for (std::size_t k = 0; k < list.size(); ++k) {
      Scope s(ctx_, k);
      const Json& e = list[k];
      Object(e, "a transition {\"to\", \"conditions\", ...}");
      Keys(e, {"to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"}, "a transition");
      AnimatorTransition t;
      {
        std::string to = Name(e, "to");
        Scope st(ctx_, "to");
        // Searches this layer only, so a transition cannot lead into a state of another layer.
        t.to = layer.FindState(to);
        if (t.to < 0) ctx_.Fail("no state \"" + to + "\" in layer \"" + layer.name + "\"");
      }
      t.hasExitTime = Flag(e, "hasExitTime", false);
      // Not limited to 1, because normalised time keeps growing after the first play-through. The
      // value is stored even when hasExitTime is false.
      t.exitTime = Number(e, "exitTime", 1, 0, 1e30f);
      t.duration = Number(e, "duration", 0, 0, 1e30f);
      t.offset = Number(e, "offset", 0, 0, 1);
      t.canTransitionToSelf = Flag(e, "canTransitionToSelf", false);
      // Only a true flag is refused on a state's own transition; writing false there is harmless.
      if (t.canTransitionToSelf && !anyState) {
        Scope sc(ctx_, "canTransitionToSelf");
        ctx_.Fail("only any-state transitions can restart the state they start from");
      }
      if (e.contains("conditions")) {
        Scope sc(ctx_, "conditions");
        const Json& conds = e["conditions"];
        Array(conds, "conditions {\"parameter\", \"mode\", \"threshold\"}");
        for (std::size_t c = 0; c < conds.size(); ++c) {
          Scope si(ctx_, c);
          t.conditions.push_back(ReadCondition(conds[c]));
        }
      }
      // With neither, nothing would hold the transition back and its source state would be left at
      // once. An empty condition list counts the same as a missing one.
      if (t.conditions.empty() && !t.hasExitTime) ctx_.Fail("a transition needs conditions or an exit time");
      out.push_back(std::move(t));
    }
  }

  // Resolves the parameter first, since its kind decides which modes are legal and how the
  // threshold is read.
  AnimatorCondition ReadCondition(const Json& e) {
    Object(e, "a condition {\"parameter\", \"mode\", \"threshold\"}");
    Keys(e, {"parameter", "mode", "threshold"}, "a condition");
    AnimatorCondition c;
    c.parameter = Parameter(e, "parameter", nullptr);
    // The reference stays valid: the parameter list is complete before any layer is read.
    const AnimatorParameter& p = c_.parameters[c.parameter];
    std::string mode;
    {
      const Json& mj = Need(e, "mode");
      Scope sm(ctx_, "mode");
      FieldCodec<std::string>::Read(mj, mode, ctx_);
      using K = AnimatorParameterKind;
      struct ModeName {
        const char* name;
        ConditionMode mode;
        unsigned kinds;  // bit (1 << kind) for each kind the mode fits
      };
      // Masks allow one table row to serve several kinds: kNumber has the Float and the Int bit
      // set, so "greater" fits either.
      constexpr unsigned kBool = 1u << static_cast<int>(K::Bool), kTrigger = 1u << static_cast<int>(K::Trigger),
                         kNumber = (1u << static_cast<int>(K::Float)) | (1u << static_cast<int>(K::Int));
      static const ModeName kModes[] = {
          {"true", ConditionMode::True, kBool},
          {"false", ConditionMode::False, kBool},
          {"trigger", ConditionMode::Trigger, kTrigger},
          {"greater", ConditionMode::Greater, kNumber},
          {"less", ConditionMode::Less, kNumber},
          {"equals", ConditionMode::Equals, kNumber},
          {"notEqual", ConditionMode::NotEqual, kNumber},
      };
      const ModeName* found = nullptr;
      for (const ModeName& m : kModes)
        if (mode == m.name) found = &m;
      if (!found)
        ctx_.Fail("unknown condition mode \"" + mode + "\" (expected true, false, trigger, greater, less, equals or notEqual)");
      // Tests the parameter's own bit in the row's mask. "greater" on a bool finds its bit clear
      // and fails, and so does "true" on a trigger, which has its own mode.
      if (!(found->kinds & (1u << static_cast<int>(p.kind))))
        ctx_.Fail("mode \"" + mode + "\" does not fit the " + ToString(p.kind) + " parameter \"" + p.name + "\"");
      c.mode = found->mode;
    }
    const bool compares = c.mode != ConditionMode::True && c.mode != ConditionMode::False && c.mode != ConditionMode::Trigger;
    if (compares) {
      const Json& th = Need(e, "threshold");
      Scope st(ctx_, "threshold");
      // The mask check leaves only Int and Float here. An int threshold is read as an int, into
      // its own field, so it is not rounded through a float.
      if (p.kind == AnimatorParameterKind::Int) FieldCodec<int>::Read(th, c.intThreshold, ctx_);
      else FieldCodec<float>::Read(th, c.threshold, ctx_);
    } else if (e.contains("threshold")) {
      // Refused and not ignored, since a threshold here suggests that the wrong mode was written.
      Scope st(ctx_, "threshold");
      ctx_.Fail("mode \"" + mode + "\" takes no threshold");
    }
    return c;
  }

  AnimatorController& c_;
  ReadContext ctx_;
};

// The controller is handed out only after the whole document has been read, so a failed read
// leaves no half-filled object behind. From then on it is const and can be shared between
// animators.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& file) {
  auto c = std::make_shared<AnimatorController>();
  c->file = file;
  c->assetName = file;
  ControllerReader(*c, file).Read(j);
  return c;
}

// Goes past the cache: each call reads the file again and builds a separate controller.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) {
  return FromJson(ReadJsonFile(path, path), path);
}

// ---- References in data ----------------------------------------------------------------------

AnimatorControllerRef LoadAnimatorController(const std::string& relative, ReadContext* ctx) {
  AssetDatabase& db = AssetDatabase::Current();
  const std::string path = db.PathOf(relative, ctx);
  // Normalised so that different spellings of one relative path give the same asset name:
  // "a/../b.json" becomes "b.json". The cache is keyed by `path`, not by this.
  const std::string key = std::filesystem::path(relative).lexically_normal().string();
  // May be null. Loading still works then, but each reference gets its own copy.
  AnimationSystem* sys = Engine::Current().GetSystem<AnimationSystem>();
  if (sys)
    if (auto cached = sys->FindCachedController(path)) return {cached};
  // Checked after the cache, so a controller already loaded is still found when its file has since
  // gone.
  if (!std::filesystem::exists(path)) {
    const std::string message = "no animator controller file \"" + relative + "\" in the assets folder";
    // With a context the error points at the reference in the data that names the file; without
    // one, the DataError below carries the path looked for.
    if (ctx) ctx->Fail(message);
    throw DataError(path, "", message);
  }
  // Removing const is legal because FromJson creates the object non-const, and nobody else holds
  // it yet. The name must be set before the controller is cached and shared.
  auto loaded = std::const_pointer_cast<AnimatorController>(AnimatorController::Load(path));
  loaded->assetName = key;
  std::shared_ptr<const AnimatorController> out = loaded;
  // Reached only after a successful load, so a broken file is not remembered and the next
  // reference tries it again.
  if (sys) sys->CacheController(path, out);
  return {out};
}

// Null gives an empty reference, which is how data leaves an animator without a controller.
// Passing the context on ties a missing file to this value, while errors inside the controller are
// reported against its own file by ControllerReader's context.
void FieldCodec<AnimatorControllerRef>::Read(const Json& j, AnimatorControllerRef& v, ReadContext& ctx) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) ctx.Fail("expected an animator controller path or null, found " + JsonTypeName(j));
  v = LoadAnimatorController(j.get<std::string>(), &ctx);
}

}  // namespace cape
