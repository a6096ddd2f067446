/*
 * Keeps the registry of component types and turns JSON into field values, operation arguments and
 * callback lists, and back. Registration adds a TypeInfo by name; loading then looks up types and
 * operations there, and the pointers it gets are kept in callback lists and timers, so registered
 * entries must stay in place. Reading reports bad data through ReadContext, whose nested scopes
 * build the path shown in the error. References to objects are resolved in a second step while a
 * file loads, so argument slots and call entries must keep their addresses until then.
 */
#include "platform/data/Reflection.h"

#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/CallbackList.h"

namespace cape {

// ---- Registry ------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Get() {
  // Built on the first call, so a type registering itself during static initialisation in another
  // source file finds the registry ready, whatever order the files are initialised in.
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

TypeInfo& TypeRegistry::Add(std::string name) {
  // Each TypeInfo has its own heap allocation: the reference returned here is kept by StaticType()
  // and must survive the vector growing as more types register.
  types_.push_back(std::make_unique<TypeInfo>());
  types_.back()->name = std::move(name);
  return *types_.back();
}

const FieldInfo* TypeInfo::FindField(std::string_view key) const {
  for (auto& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

namespace {
// Operations every component type answers to, after its own: SetEnabled(bool) switches the
// component on or off (a cutscene sets the orbit camera aside while its camera track plays).
const std::vector<OpInfo>& CommonOps() {
  // Static because FindOp hands out pointers into this list, which callers keep.
  static const std::vector<OpInfo> ops = [] {
    OpInfo setEnabled;
    setEnabled.name = "SetEnabled";
    setEnabled.params.push_back(BoolArg());
    // ParseArgs has already made sure of exactly one bool; a caller that passes an empty list gets
    // an exception from at(0).
    setEnabled.invoke = [](Component& c, const std::vector<ArgValue>& args) { c.set_enabled(std::get<bool>(args.at(0))); };
    return std::vector<OpInfo>{std::move(setEnabled)};
  }();
  return ops;
}
}  // namespace

// The type's own operations come first, so a type that registers its own SetEnabled replaces the
// common one.
const OpInfo* TypeInfo::FindOp(std::string_view op) const {
  for (auto& o : ops)
    if (o.name == op) return &o;
  for (auto& o : CommonOps())
    if (o.name == op) return &o;
  return nullptr;
}

// Compares the name of the component's own type: asking for a base type's name does not find a
// component of a derived type. With several of the same type the first one wins.
Component* FindComponentByType(const GameObject& object, std::string_view typeName) {
  for (auto& c : object.components())
    if (c->type().name == typeName) return c.get();
  return nullptr;
}

std::vector<ArgValue> OpInfo::ParseArgs(const Json& args, ReadContext& ctx) const {
  // Null stands for "no arguments", so an operation without parameters accepts both null and an
  // empty list.
  if (!args.is_null() && !args.is_array()) ctx.Fail("expected a list of arguments, found " + JsonTypeName(args));
  const std::size_t given = args.is_array() ? args.size() : 0;
  if (given != params.size())
    ctx.Fail("operation " + name + " takes " + std::to_string(params.size()) + " argument(s), " +
             std::to_string(given) + " given");
  // Sized once and never grown: the parser for references may keep the address of its slot and
  // fill it after this function has returned. Returning the vector keeps the same element storage,
  // so that address stays valid.
  std::vector<ArgValue> out(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    params[i].parse(args[i], out[i], ctx);
  }
  return out;
}

void Component::Invoke(const std::string& operation, float delaySeconds) {
  // The name is looked up now, so a wrong one is logged at the call and not after the delay.
  // Operations with parameters are refused because the timer passes an empty argument list.
  const OpInfo* op = type().FindOp(operation);
  if (!op || !op->params.empty()) {
    Log::Error("Invoke: " + type().name + " has no operation " + operation + " without arguments");
    return;
  }
  Invoke([this, op] { op->invoke(*this, {}); }, delaySeconds);
}

void Component::InvokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds) {
  const OpInfo* op = type().FindOp(operation);
  if (!op || !op->params.empty()) {
    Log::Error("InvokeRepeating: " + type().name + " has no operation " + operation + " without arguments");
    return;
  }
  // A repeat time of zero or below becomes 0.0001 s, so the interval handed on is always positive.
  Invoke([this, op] { op->invoke(*this, {}); }, delaySeconds, repeatSeconds > 0 ? repeatSeconds : 1e-4f);
}

// ---- Codecs --------------------------------------------------------------------------------

std::string JsonTypeName(const Json& j) {
  // Scalars are described with their value and containers only by kind, which keeps messages
  // short: 3 gives "the whole number 3", an array of any size "a list".
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "the whole number " + j.dump();
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::string: return "the string " + j.dump();
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

void ReadFloats(const Json& j, float* out, std::size_t n, ReadContext& ctx, std::size_t minCount) {
  // A minCount of 0 means exactly n numbers. With n = 4 and minCount = 3, a list of three is
  // accepted and out[3] keeps what the caller put there, so defaults must be set before the call.
  if (minCount == 0) minCount = n;
  if (!j.is_array() || j.size() < minCount || j.size() > n)
    ctx.Fail("expected a list of " + (minCount == n ? std::to_string(n) : std::to_string(minCount) + " or " + std::to_string(n)) +
             " numbers, found " + JsonTypeName(j));
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    FieldCodec<float>::Read(j[i], out[i], ctx);
  }
}

Json WriteFloats(const float* v, std::size_t n) {
  Json out = Json::array();
  // JSON has no form for NaN or infinity, so these are written as null.
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::isfinite(v[i]) ? Json(v[i]) : Json(nullptr));
  return out;
}

void FieldCodec<LayerMask>::Read(const Json& j, LayerMask& v, ReadContext& ctx) {
  if (j.is_number_integer()) {
    // Any of the 32 bits, as a signed or unsigned 32-bit number (-1: every layer).
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > UINT32_MAX) ctx.Fail("layer mask out of range, found " + j.dump());
    // The unsigned check has to come before this conversion: 18446744073709551615 would turn into
    // -1 here and pass as a mask of every layer.
    auto i = j.get<std::int64_t>();
    if (i < INT32_MIN || i > UINT32_MAX) ctx.Fail("layer mask out of range, found " + j.dump());
    // Going through the unsigned type gives both spellings the same bits: 4294967295 and -1 are
    // both stored as -1.
    v.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(i));
    return;
  }
  if (!j.is_array()) ctx.Fail("expected a layer mask (a whole number or a list of layer names), found " + JsonTypeName(j));
  // Names are combined into one mask: a layer numbered 8 adds 256, a repeated name changes nothing
  // and an empty list selects no layer.
  v.value = 0;
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    if (!j[i].is_string()) ctx.Fail("expected a layer name, found " + JsonTypeName(j[i]));
    // Without a project no name can be looked up, so each one is reported as unknown.
    int layer = ctx.project ? ctx.project->NameToLayer(j[i].get<std::string>()) : -1;
    if (layer < 0) ctx.Fail("unknown layer \"" + j[i].get<std::string>() + "\"");
    v.value |= static_cast<std::int32_t>(1u << layer);
  }
}

// Gives the game object itself, or the one a transform or component sits on; null for a null
// target or any other kind of object.
GameObject* ObjectOf(const Object* target) {
  if (!target) return nullptr;
  if (auto* g = dynamic_cast<const GameObject*>(target)) return const_cast<GameObject*>(g);
  if (auto* t = dynamic_cast<const Transform*>(target)) return &t->gameObject();
  if (auto* c = dynamic_cast<const Component*>(target)) return &c->gameObject();
  return nullptr;
}

// ---- Arguments -----------------------------------------------------------------------------

Json ArgToJson(const ArgValue& v) {
  // References are written as the object's path, the form ReferenceArg reads; an empty reference
  // or an unset value becomes null.
  return std::visit(
      [](auto&& x) -> Json {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<X, Ref<GameObject>>) return x ? Json(x->path()) : Json(nullptr);
        else return x;
      },
      v);
}

ArgParser BoolArg() {
  return {"bool", [](const Json& j, ArgValue& out, ReadContext& ctx) {
            if (!j.is_boolean()) ctx.Fail("expected true or false, found " + JsonTypeName(j));
            out = j.get<bool>();
          }};
}
ArgParser IntArg() {
  return {"int", [](const Json& j, ArgValue& out, ReadContext& ctx) {
            int v = 0;
            FieldCodec<int>::Read(j, v, ctx);
            out = v;
          }};
}
ArgParser FloatArg() {
  return {"float", [](const Json& j, ArgValue& out, ReadContext& ctx) {
            float v = 0;
            FieldCodec<float>::Read(j, v, ctx);
            out = v;
          }};
}
ArgParser StringArg() {
  return {"string", [](const Json& j, ArgValue& out, ReadContext& ctx) {
            std::string v;
            FieldCodec<std::string>::Read(j, v, ctx);
            out = v;
          }};
}
ArgParser ReferenceArg() {
  return {"reference", [](const Json& j, ArgValue& out, ReadContext& ctx) {
            if (j.is_null()) {
              // Stores an empty reference explicitly, so the slot holds the reference type and not
              // the unset state.
              out = Ref<GameObject>();
              return;
            }
            if (!j.is_string()) ctx.Fail("expected an object path or null, found " + JsonTypeName(j));
            std::string path = j.get<std::string>();
            // A copy, because ctx.pointer will have moved on by the time a deferred step runs;
            // putting it back makes an error name this argument.
            std::string where = ctx.pointer;
            ReadContext* c = &ctx;
            ArgValue* slot = &out;
            auto resolve = [c, path, where, slot] {
              c->pointer = where;
              *slot = Ref<GameObject>(c->Resolve(path));
            };
            // While a file loads, paths may point forwards; elsewhere (the runner) resolve now.
            if (ctx.loading) ctx.Defer(resolve);
            else resolve();
          }};
}

// ---- Callback lists ------------------------------------------------------------------------

void CallbackList::Invoke() const {
  // A call that leads back to this same list would recurse without end, so the inner invocation
  // does nothing. The flag beside it keeps a cycle that recurs every frame from filling the log.
  if (running_) {
    if (!cycleReported_) {
      cycleReported_ = true;
      std::string chain;
      for (const Call& call : calls) {
        const GameObject* target = call.target.get();
        chain += (chain.empty() ? "" : ", ") + (target ? target->path() : std::string("(gone)")) + " " + call.component + "." +
                 (call.op ? call.op->name : std::string("?"));
      }
      Log::Error("a callback list was invoked again while it ran (a cycle of calls: " + (chain.empty() ? "listeners added by code" : chain) +
                 "); the repeated invocation is skipped");
    }
    return;
  }
  // Clears the flag on every way out, including an exception from a callback; otherwise the list
  // would count as running for good and skip all later invocations.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);
  // Copies: a callback may change the list it belongs to.
  auto calls_now = calls;
  for (auto& call : calls_now) {
    GameObject* target = call.target.get();
    if (!target || !call.op) continue;
    // The component is looked up anew for each call, so one that is no longer on the object is
    // skipped without an error.
    if (Component* c = FindComponentByType(*target, call.component)) call.op->invoke(*c, call.args);
  }
  // Copied only after the calls have run: a listener added by one of them still runs in this
  // round, while one added by a listener waits for the next.
  auto listeners_now = listeners_;
  for (auto& fn : listeners_now) fn();
}

void FieldCodec<CallbackList>::Read(const Json& j, CallbackList& v, ReadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of calls, found " + JsonTypeName(j));
  v.calls.clear();
  // Sized once, before any entry is read, because the deferred steps below hold references to the
  // elements. The list must not be resized or destroyed until they have run.
  v.calls.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    const Json& e = j[i];
    if (!e.is_object()) ctx.Fail("expected a call {\"target\", \"component\", \"method\", \"args\"}, found " + JsonTypeName(e));
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "args") {
        ReadContext::Scope k(ctx, it.key());
        ctx.Fail("unknown key \"" + it.key() + "\" in a call");
      }
    auto need = [&](const char* key) -> std::string {
      ReadContext::Scope k(ctx, key);
      if (!e.contains(key)) ctx.Fail("missing");
      if (!e[key].is_string()) ctx.Fail("expected a string, found " + JsonTypeName(e[key]));
      return e[key].get<std::string>();
    };
    CallbackList::Call& call = v.calls[i];
    std::string targetPath = need("target");
    call.component = need("component");
    std::string method = need("method");
    const TypeInfo* type = TypeRegistry::Get().Find(call.component);
    if (!type) {
      ReadContext::Scope k(ctx, "component");
      ctx.Fail("unknown component type \"" + call.component + "\"");
    }
    call.op = type->FindOp(method);
    if (!call.op) {
      ReadContext::Scope k(ctx, "method");
      ctx.Fail(call.component + " has no operation \"" + method + "\"");
    }
    {
      ReadContext::Scope k(ctx, "args");
      // Absent "args" are passed as null, which ParseArgs takes as no arguments.
      call.args = call.op->ParseArgs(e.contains("args") ? e["args"] : Json(), ctx);
    }
    std::string where = ctx.pointer;
    ReadContext* c = &ctx;
    // The target may stand later in the file, so both finding it and checking that it has the
    // component wait until the objects exist.
    ctx.Defer([c, where, targetPath, &call] {
      c->pointer = where + "/target";
      GameObject* o = c->Resolve(targetPath);
      if (!FindComponentByType(*o, call.component))
        c->Fail("object \"" + targetPath + "\" has no " + call.component + " component");
      call.target = Ref<GameObject>(o);
    });
  }
}

// Writes only the calls that came as data; listeners added by code are functions and have no JSON
// form.
Json FieldCodec<CallbackList>::Write(const CallbackList& v) {
  Json out = Json::array();
  for (auto& call : v.calls) {
    Json args = Json::array();
    for (auto& a : call.args) args.push_back(ArgToJson(a));
    out.push_back({{"target", call.target ? Json(call.target->path()) : Json(nullptr)},
                   {"component", call.component},
                   {"method", call.op ? call.op->name : std::string()},
                   {"args", args}});
  }
  return out;
}

}  // namespace cape
