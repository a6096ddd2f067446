/*
 * Turns a JSON script into a frame-ordered list of checked events, and keeps the table that maps
 * an event kind to the handler applying it. Loading stops at the first fault, so handlers can read
 * an event's required keys without testing them again. Handlers and virtual names live in two
 * process-wide maps. The virtual names and component types a script uses must be registered before
 * it is loaded, and project axes count only while an engine is current. The handler for "call"
 * events is registered here, during static initialisation.
 */
#include "platform/app/InputScript.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/data/ProjectSettings.h"
#include "platform/data/Reflection.h"
#include "platform/input/Input.h"

namespace cape {

namespace {
// Built on first use, so a registration made while statics are being initialised finds a live map
// whatever the order of the source files.
std::map<std::string, InputEventHandler>& Handlers() {
  static std::map<std::string, InputEventHandler> h;
  return h;
}

// One event kind. The presence of the key `kind` selects it, and `keys` lists that key again
// because the unknown-key check exempts only "frame".
struct Shape {
  const char* kind;
  std::set<std::string> keys;  // allowed keys besides "frame"
};
const Shape kShapes[] = {
    {"button", {"button", "state", "layer"}},
    {"axis", {"axis", "value", "engine", "layer"}},
    {"key", {"key", "state"}},
    {"touch", {"touch", "phase", "x", "y"}},
    {"mouse", {"mouse", "x", "y", "button"}},
    {"click", {"click"}},
    {"call", {"call", "component", "method", "args"}},
    // What a recorded window run adds: the device in use, the window's focus and size, the
    // captured pointer, and the desktop the run started on.
    {"device", {"device"}},
    {"focus", {"focus"}},
    {"screen", {"screen"}},
    {"pointer", {"pointer"}},
    {"desktop", {"desktop", "touchScreen"}},
};
// Used only in error messages; keep it in step with kShapes when a kind is added.
constexpr const char* kKinds = "button, axis, key, touch, mouse, click, call, device, focus, screen, pointer, desktop";

// Like the other Require helpers, it counts on Fail leaving by exception: the lines after a failed
// test read the key as if it were there. The scope adds the key to the place that the error names.
void RequireBool(const Json& e, const char* key, ReadContext& ctx, bool optional = false) {
  ReadContext::Scope s(ctx, key);
  if (!e.contains(key)) {
    if (optional) return;
    ctx.Fail("missing");
  }
  if (!e[key].is_boolean()) ctx.Fail("expected true or false, found " + JsonTypeName(e[key]));
}

// With an empty `allowed`, any string passes, even an empty one. Otherwise the value must equal
// one entry exactly, and the list built along the way serves only the error message.
void RequireString(const Json& e, const char* key, ReadContext& ctx, std::initializer_list<const char*> allowed = {}) {
  ReadContext::Scope s(ctx, key);
  if (!e.contains(key)) ctx.Fail("missing");
  if (!e[key].is_string()) ctx.Fail("expected a string, found " + JsonTypeName(e[key]));
  if (allowed.size() == 0) return;
  const std::string v = e[key].get<std::string>();
  std::string list;
  for (const char* a : allowed) {
    if (v == a) return;
    list += std::string(list.empty() ? "" : ", ") + a;
  }
  ctx.Fail("\"" + v + "\" is not one of " + list);
}

// Keyed by event kind, "button" or "axis"; filled by RegisterVirtualInputNames and read when a
// script is loaded.
std::map<std::string, std::set<std::string>>& VirtualNames() {
  static std::map<std::string, std::set<std::string>> names;
  return names;
}

// A button or axis event's name must be one the game knows, or it would press nothing.
void RequireKnownName(const Json& e, const std::string& kind, ReadContext& ctx) {
  // A copy, so the project's axes added below count for this check alone and don't stay in the
  // registry after the engine is gone. The axes are added whichever kind is asked for, since each
  // may also be pressed as a button.
  std::set<std::string> known = VirtualNames()[kind];
  if (Engine* engine = Engine::CurrentOrNull())
    if (Input* in = engine->GetSystem<Input>())
      for (const AxisDefinition& a : in->axes()) known.insert(a.name);
  const std::string name = e[kind].get<std::string>();
  if (known.count(name)) return;
  std::string list;
  for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
  ReadContext::Scope s(ctx, kind);
  ctx.Fail("unknown virtual " + kind + " \"" + name + "\" (known: " + list + ")");
}

// The largest size of an axis value (a stick gives -1..1, a mouse axis a frame's movement) and
// of a screen position in pixels: beyond them a number only breaks the arithmetic it feeds.
constexpr double kAxisLimit = 10000, kPositionLimit = 1000000;

void RequireNumber(const Json& e, const char* key, ReadContext& ctx, bool optional = false, double limit = kPositionLimit) {
  ReadContext::Scope s(ctx, key);
  if (!e.contains(key)) {
    if (optional) return;
    ctx.Fail("missing");
  }
  if (!e[key].is_number()) ctx.Fail("expected a number, found " + JsonTypeName(e[key]));
  const double v = e[key].get<double>();
  // Both limits are allowed. The test is written as a negation so that a NaN, which fails every
  // comparison, is refused as well.
  if (!(v >= -limit && v <= limit))
    ctx.Fail("must lie between " + std::to_string(static_cast<long long>(-limit)) + " and " +
             std::to_string(static_cast<long long>(limit)) + ", found " + e[key].dump());
}
}  // namespace

// A second registration for the same kind replaces the first.
void RegisterInputEventHandler(const std::string& kind, InputEventHandler handler) { Handlers()[kind] = std::move(handler); }

// Null when nothing is registered for the kind. Load doesn't check for a handler, so the caller
// has to deal with null. The pointer leads into the map, so registering the kind again changes the
// function behind it.
const InputEventHandler* FindInputEventHandler(const std::string& kind) {
  auto it = Handlers().find(kind);
  return it == Handlers().end() ? nullptr : &it->second;
}

// Goes through the top-level keys first and then the events. Nested scopes build up the place in
// the file that an error reports.
InputScript InputScript::Load(const std::string& path) {
  InputScript script;
  script.file = path;
  Json j = ReadJsonFile(path, path);
  ReadContext ctx;
  ctx.file = path;
  if (!j.is_object() || !j.contains("events")) ctx.Fail("expected {\"events\": [...]}");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    ReadContext::Scope s(ctx, k);
    if (k == "events" || k == "recorded") continue;  // "recorded": notes on the recording, not read
    if (k == "seed") {
      // The unsigned test comes first so that seeds above the signed 64-bit range pass. -1 and 2.5
      // are both refused.
      if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<long long>() >= 0))
        ctx.Fail("expected a whole number of 0 or more, found " + JsonTypeName(*it));
      script.seed = it->get<std::uint64_t>();
    } else if (k == "scene") {
      if (!it->is_string() || it->get<std::string>().empty()) ctx.Fail("expected a scene name");
      script.scene = it->get<std::string>();
    } else if (k == "frameTimes") {
      if (!it->is_array()) ctx.Fail("expected a list of seconds per frame");
      for (std::size_t i = 0; i < it->size(); ++i) {
        ReadContext::Scope si(ctx, i);
        const Json& v = (*it)[i];
        // A window's frame may take long (a hitch, a breakpoint); the game caps what it uses.
        if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > 60)
          ctx.Fail("expected seconds from 0 to 60, found " + v.dump());
        script.frameTimes.push_back(v.get<float>());
      }
    } else if (k == "trace") {
      if (!it->is_array()) ctx.Fail("expected a list of frame summaries");
      for (std::size_t i = 0; i < it->size(); ++i) {
        ReadContext::Scope si(ctx, i);
        const Json& v = (*it)[i];
        // Only the shape is checked, four numbers such as [12, 0.5, 1, -3]; the trace itself is
        // kept as JSON.
        if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); }))
          ctx.Fail("expected [active objects, x, y, z]");
      }
      script.trace = *it;
    } else {
      ctx.Fail("unknown key \"" + k + "\" (expected events, and from a recording seed, scene, frameTimes, trace, recorded)");
    }
  }
  // Stays open to the end of the function, so the errors below are placed under "/events".
  ReadContext::Scope se(ctx, "events");
  const Json& list = j["events"];
  if (!list.is_array()) ctx.Fail("expected a list of events");
  for (std::size_t i = 0; i < list.size(); ++i) {
    ReadContext::Scope si(ctx, i);
    const Json& e = list[i];
    if (!e.is_object()) ctx.Fail("expected an event object, found " + JsonTypeName(e));
    InputEvent ev;
    // Taken while the scope stands at the event itself, giving "/events/3" rather than one of its
    // keys. It lets a later message name the event after sorting has moved it.
    ev.pointer = ctx.pointer;
    ev.data = e;
    {
      ReadContext::Scope sf(ctx, "frame");
      if (!e.contains("frame")) ctx.Fail("missing");
      FieldCodec<int>::Read(e["frame"], ev.frame, ctx);
      if (ev.frame < 0) ctx.Fail("a frame is 0 or later");
    }
    const Shape* shape = nullptr;
    // The search doesn't stop at the first match, so an event with two kinds, such as "key" and
    // "click", is refused instead of silently taken as one of them.
    for (auto& s : kShapes)
      // A mouse event may name its button; that does not make it a button event.
      if (e.contains(s.kind) && !(std::string(s.kind) == "button" && e.contains("mouse"))) {
        if (shape) ctx.Fail(std::string("an event is one of ") + kKinds + "; this one has both " + shape->kind + " and " + s.kind);
        shape = &s;
      }
    if (!shape) ctx.Fail(std::string("an event needs one of ") + kKinds);
    ev.kind = shape->kind;
    // Has to wait until the kind is known, because the allowed keys depend on it: "phase" is fine
    // for a touch but refused for a key.
    for (auto k = e.begin(); k != e.end(); ++k)
      if (k.key() != "frame" && !shape->keys.count(k.key())) {
        ReadContext::Scope sk(ctx, k.key());
        ctx.Fail("unknown key \"" + k.key() + "\" of a " + ev.kind + " event");
      }
    if (ev.kind == "button") {
      RequireString(e, "button", ctx);
      RequireKnownName(e, "button", ctx);
      RequireString(e, "state", ctx, {"down", "up"});
    } else if (ev.kind == "axis") {
      RequireString(e, "axis", ctx);
      // Only a literal true skips the name check. With false or any other value the name must be a
      // known virtual axis.
      if (!(e.contains("engine") && e["engine"] == true)) RequireKnownName(e, "axis", ctx);
      RequireNumber(e, "value", ctx, false, kAxisLimit);
    } else if (ev.kind == "key") {
      RequireString(e, "key", ctx);
      RequireString(e, "state", ctx, {"down", "up"});
    } else if (ev.kind == "touch") {
      ReadContext::Scope st(ctx, "touch");
      int id = 0;
      // The id is read only to check it and then dropped; the handler gets it from the event's
      // data.
      FieldCodec<int>::Read(e["touch"], id, ctx);
    } else if (ev.kind == "mouse") {
      RequireString(e, "mouse", ctx, {"move", "down", "up", "delta", "scroll"});
    } else if (ev.kind == "click") {
      RequireString(e, "click", ctx);
    } else if (ev.kind == "call") {
      RequireString(e, "call", ctx);
      RequireString(e, "component", ctx);
      RequireString(e, "method", ctx);
      const std::string type = e["component"].get<std::string>();
      // Type and method are looked up now, so a misspelt call fails at load and not in the middle
      // of a run. Whether the object exists can only be told at the event's frame.
      const TypeInfo* t = TypeRegistry::Get().Find(type);
      if (!t) {
        ReadContext::Scope sc(ctx, "component");
        ctx.Fail("unknown component type \"" + type + "\"");
      }
      if (!t->FindOp(e["method"].get<std::string>())) {
        ReadContext::Scope sm(ctx, "method");
        ctx.Fail(type + " has no operation \"" + e["method"].get<std::string>() + "\"");
      }
    }
    // Separate from the branch above, whose "touch" scope would otherwise put a bad phase at
    // "/events/3/touch/phase".
    if (ev.kind == "touch") {
      RequireString(e, "phase", ctx, {"began", "moved", "stationary", "ended", "canceled"});
      RequireNumber(e, "x", ctx);
      RequireNumber(e, "y", ctx);
    }
    if (ev.kind == "mouse") {
      // A move needs a position; a press or release has one (both coordinates) or none.
      // A delta (a captured pointer's movement) and a scroll (wheel steps) need both too.
      const bool needsBoth = e["mouse"] == "move" || e["mouse"] == "delta" || e["mouse"] == "scroll";
      // So {"mouse": "down"} passes without a position, the same event with only x fails for its
      // missing y, and a "move" with neither fails at x.
      const bool positioned = needsBoth || e.contains("x") || e.contains("y");
      for (const char* axis : {"x", "y"})
        if (positioned && !e.contains(axis)) {
          ReadContext::Scope sa(ctx, axis);
          ctx.Fail(needsBoth ? "missing" : "missing (a mouse position has both x and y)");
        }
      RequireNumber(e, "x", ctx, !positioned);
      RequireNumber(e, "y", ctx, !positioned);
    }
    if (ev.kind == "device") RequireString(e, "device", ctx, {"keyboardMouse", "touch", "gamepad"});
    if (ev.kind == "focus") RequireBool(e, "focus", ctx);
    if (ev.kind == "pointer") RequireString(e, "pointer", ctx, {"captured", "free"});
    if (ev.kind == "desktop") {
      RequireBool(e, "desktop", ctx);
      RequireBool(e, "touchScreen", ctx, true);
    }
    if (ev.kind == "screen") {
      ReadContext::Scope ss(ctx, "screen");
      const Json& v = e["screen"];
      // The order matters: array and size are tested before the elements are touched, and both
      // must be integers before they are compared. Each side may be 1 to 100000.
      if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() || v[0].get<long long>() < 1 ||
          v[1].get<long long>() < 1 || v[0].get<long long>() > 100000 || v[1].get<long long>() > 100000)
        ctx.Fail("expected [width, height] in pixels");
    }
    if ((ev.kind == "button" || ev.kind == "axis") && e.contains("layer")) {
      ReadContext::Scope sl(ctx, "layer");
      int layer = 0;
      FieldCodec<int>::Read(e["layer"], layer, ctx);
      if (layer != 1 && layer != 2) ctx.Fail("the virtual input layer is 1 or 2");
    }
    script.events.push_back(std::move(ev));
  }
  // Stable, so events of one frame keep their order in the file: a "down" written before an "up"
  // in frame 10 is still applied first.
  std::stable_sort(script.events.begin(), script.events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
  return script;
}

// Frames count from 0, so a run of 100 frames reaches 0 to 99 and an event at frame 100 is
// reported. The first match is the earliest one missed because Load sorted the events.
std::string InputScript::UnappliedWarning(int framesRun) const {
  std::size_t count = 0;
  const InputEvent* first = nullptr;
  for (const InputEvent& ev : events)
    if (ev.frame >= framesRun) {
      if (!first) first = &ev;
      ++count;
    }
  if (!first) return "";
  return file + ": " + std::to_string(count) + (count == 1 ? " event was" : " events were") +
         " not applied: the run ended after " + std::to_string(framesRun) + " frames, before " + first->pointer +
         " at frame " + std::to_string(first->frame);
}

// Adds to the names already known for the kind; repeating a name changes nothing. Names added
// after a script is loaded come too late for its check.
void RegisterVirtualInputNames(const std::string& kind, std::initializer_list<const char*> names) {
  for (const char* n : names) VirtualNames()[kind].insert(n);
}

namespace {
// A call of a data-callable operation on a component of an object, by path.
[[maybe_unused]] const bool kCallHandler = [] {
  // Finds the object and component afresh at each call, as the scene may have changed since
  // loading. A missing one is an error that names the path and the frame, or the component type.
  RegisterInputEventHandler("call", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const Json& e = ev.data;
    const std::string path = e["call"].get<std::string>();
    GameObject* o = engine.FindObject(path);
    if (!o) {
      ReadContext::Scope s(ctx, "call");
      ctx.Fail("no object at path \"" + path + "\" at frame " + std::to_string(ev.frame));
    }
    const std::string type = e["component"].get<std::string>();
    Component* c = FindComponentByType(*o, type);
    if (!c) {
      ReadContext::Scope s(ctx, "component");
      ctx.Fail("object \"" + path + "\" has no " + type + " component");
    }
    // Used without a null test because Load has already refused a method that the named type
    // lacks.
    const OpInfo* op = c->type().FindOp(e["method"].get<std::string>());
    // Must be set before the arguments are parsed, so that one naming an object by path can be
    // looked up in this engine.
    ctx.findObject = [&engine](std::string_view p) { return engine.FindObject(p); };
    ReadContext::Scope s(ctx, "args");
    // Without "args" a null value is parsed instead. Parsing finishes before the call, so a bad
    // argument means the operation doesn't run at all.
    std::vector<ArgValue> args = op->ParseArgs(e.contains("args") ? e["args"] : Json(), ctx);
    op->invoke(*c, args);
  });
  return true;
}();
}  // namespace

}  // namespace cape
