#pragma once
// How each kind of field value is read from and written to scene data, and how operation
// arguments are parsed. A new field type adds a FieldCodec specialisation beside its own type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/data/DataError.h"
#include "platform/math/Math.h"

namespace cape {

using Json = nlohmann::json;
class ProjectSettings;
class AssetDatabase;
struct OpInfo;

// The state of one read of a data file: where in it we are, how paths in it resolve, and the
// reference fixes that run once every object of the file exists.
class ReadContext {
public:
  std::string file;
  std::string pointer;  // JSON pointer of the value being read
  const ProjectSettings* project = nullptr;
  AssetDatabase* assets = nullptr;
  // Resolves an object path of this file ("/Root/Child").
  std::function<GameObject*(std::string_view)> findObject;
  // True when more than one object of this file has the path; a reference to it is refused.
  std::function<bool(std::string_view)> pathIsShared;
  // True while a file loads: references resolve in the deferred pass, not at once.
  bool loading = false;
  // Run after all objects of the file exist (references may point forwards).
  std::vector<std::function<void()>> deferred;

  [[noreturn]] void Fail(const std::string& message) const { throw DataError(file, pointer, message); }
  void Defer(std::function<void()> fn) { deferred.push_back(std::move(fn)); }
  GameObject* Resolve(const std::string& path) const {
    if (path.empty() || path[0] != '/') Fail("object path \"" + path + "\" must start with \"/\"");
    GameObject* o = findObject ? findObject(path) : nullptr;
    if (!o) Fail("no object at path \"" + path + "\"");
    if (pathIsShared && pathIsShared(path))
      Fail("object path \"" + path + "\" is ambiguous: more than one object has it (give the siblings different names)");
    return o;
  }

  // Descends into a key or index for the lifetime of the returned scope.
  class Scope {
  public:
    Scope(ReadContext& ctx, const std::string& segment) : ctx_(ctx), saved_(ctx.pointer.size()) {
      ctx.pointer += "/";
      for (char c : segment) {
        if (c == '~') ctx.pointer += "~0";
        else if (c == '/') ctx.pointer += "~1";
        else ctx.pointer += c;
      }
    }
    Scope(ReadContext& ctx, std::size_t index) : Scope(ctx, std::to_string(index)) {}
    ~Scope() { ctx_.pointer.resize(saved_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    ReadContext& ctx_;
    std::size_t saved_;
  };
};

std::string JsonTypeName(const Json& j);

template <class T, class = void> struct FieldCodec;

// ---- Plain values --------------------------------------------------------------------------

template <> struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, ReadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false, found " + JsonTypeName(j));
    v = j.get<bool>();
  }
  static Json Write(bool v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_number_integer()) ctx.Fail("expected a whole number, found " + JsonTypeName(j));
    if (j.is_number_unsigned()) {
      auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) ctx.Fail("number out of range");
      v = static_cast<T>(u);
      return;
    }
    auto i = j.get<std::int64_t>();
    if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      ctx.Fail("number out of range");
    v = static_cast<T>(i);
  }
  static Json Write(T v) { return v; }
};

// Enumerations are small, closed and stored as integers. Each one read from data declares its
// first and last value beside it (in namespace cape), CAPE_ENUM_RANGE(Type, First, Last), and
// data outside is refused.
template <class T> struct EnumRange;
#define CAPE_ENUM_RANGE(T, FIRST, LAST)                   \
  template <> struct EnumRange<T> {                       \
    static constexpr T first = FIRST, last = LAST;        \
  }

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    using U = std::underlying_type_t<T>;
    U i{};
    FieldCodec<U>::Read(j, i, ctx);
    constexpr auto lo = static_cast<long long>(static_cast<U>(EnumRange<T>::first));
    constexpr auto hi = static_cast<long long>(static_cast<U>(EnumRange<T>::last));
    if (i < lo || i > hi)
      ctx.Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + j.dump());
    v = static_cast<T>(i);
  }
  static Json Write(T v) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, found " + JsonTypeName(j));
    const double d = j.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max())))
      ctx.Fail("number out of range, found " + j.dump());
    v = static_cast<T>(d);
  }
  static Json Write(T v) {
    if (!std::isfinite(v)) return nullptr;
    return v;
  }
};

template <> struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string, found " + JsonTypeName(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

// Reads `n` numbers of an array into out[0..n).
void ReadFloats(const Json& j, float* out, std::size_t n, ReadContext& ctx, std::size_t minCount = 0);
Json WriteFloats(const float* v, std::size_t n);

template <> struct FieldCodec<Vec2> {
  static void Read(const Json& j, Vec2& v, ReadContext& ctx) { ReadFloats(j, &v.x, 2, ctx); }
  static Json Write(const Vec2& v) { return WriteFloats(&v.x, 2); }
};
template <> struct FieldCodec<Vec3> {
  static void Read(const Json& j, Vec3& v, ReadContext& ctx) { ReadFloats(j, &v.x, 3, ctx); }
  static Json Write(const Vec3& v) { return WriteFloats(&v.x, 3); }
};
template <> struct FieldCodec<Vec4> {
  static void Read(const Json& j, Vec4& v, ReadContext& ctx) { ReadFloats(j, &v.x, 4, ctx); }
  static Json Write(const Vec4& v) { return WriteFloats(&v.x, 4); }
};
// Rotations are written as euler angles in degrees.
template <> struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& v, ReadContext& ctx) {
    Vec3 e;
    ReadFloats(j, &e.x, 3, ctx);
    v = Euler(e);
  }
  static Json Write(const Quat& v) {
    Vec3 e = ToEuler(v);
    return WriteFloats(&e.x, 3);
  }
};
// Colours are [r, g, b, a] (alpha may be left out: 1).
template <> struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, ReadContext& ctx) {
    float c[4] = {0, 0, 0, 1};
    ReadFloats(j, c, 4, ctx, 3);
    v = Color{c[0], c[1], c[2], c[3]};
  }
  static Json Write(const Color& v) {
    float c[4] = {v.r, v.g, v.b, v.a};
    return WriteFloats(c, 4);
  }
};

template <class T> struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list, found " + JsonTypeName(j));
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope s(ctx, i);
      FieldCodec<T>::Read(j[i], v[i], ctx);
    }
  }
  static Json Write(const std::vector<T>& v) {
    Json out = Json::array();
    for (auto& e : v) out.push_back(FieldCodec<T>::Write(e));
    return out;
  }
};

// ---- Layers --------------------------------------------------------------------------------

// A set of the 32 layers as a bit mask. In data: a whole number, or a list of layer names.
struct LayerMask {
  std::int32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1; }
  static LayerMask Everything() { return {-1}; }
  bool operator==(const LayerMask&) const = default;
};
template <> struct FieldCodec<LayerMask> {
  static void Read(const Json& j, LayerMask& v, ReadContext& ctx);
  static Json Write(const LayerMask& v) { return v.value; }
};

// ---- References ----------------------------------------------------------------------------

// The data form of a reference is the path of its target object ("/Canvas/Bar"); a component
// reference takes the first component of its type on that object. null or absent: empty.
template <class T> T* TargetOn(GameObject& o) {
  if constexpr (std::is_same_v<T, GameObject>) return &o;
  else if constexpr (std::is_same_v<T, Transform>) return &o.transform();
  else return o.GetComponent<T>();
}
GameObject* ObjectOf(const Object* target);

template <class T> struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) ctx.Fail("expected an object path or null, found " + JsonTypeName(j));
    std::string path = j.get<std::string>();
    std::string where = ctx.pointer;
    ReadContext* c = &ctx;
    ctx.Defer([&v, path, where, c] {
      c->pointer = where;
      GameObject* o = c->Resolve(path);
      T* t = TargetOn<T>(*o);
      if (!t) c->Fail("object \"" + path + "\" has no component of the referenced type");
      v.reset(t);
    });
  }
  static Json Write(const Ref<T>& v) {
    T* t = v.get();
    if (!t) return nullptr;
    GameObject* o;
    if constexpr (std::is_base_of_v<Object, T>) o = ObjectOf(t);
    else o = ObjectOf(dynamic_cast<const Object*>(t));
    return o ? Json(o->path()) : Json(nullptr);
  }
};

// ---- Operation arguments -------------------------------------------------------------------

// A constant argument of a call bound in data: bool, int, float, string or a reference.
using ArgValue = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;
Json ArgToJson(const ArgValue& v);

struct ArgParser {
  std::string kind;  // "bool", "int", "float", "string", "reference"
  // Reads one JSON argument; references resolve through ctx (now, or deferred when loading).
  std::function<void(const Json&, ArgValue&, ReadContext&)> parse;
};
ArgParser BoolArg();
ArgParser IntArg();
ArgParser FloatArg();
ArgParser StringArg();
ArgParser ReferenceArg();

template <class P, class = void> struct ArgTraits;
template <> struct ArgTraits<bool> {
  static ArgParser Parser() { return BoolArg(); }
  static bool From(const ArgValue& v) { return std::holds_alternative<bool>(v) && std::get<bool>(v); }
};
template <class P> struct ArgTraits<P, std::enable_if_t<(std::is_integral_v<P> && !std::is_same_v<P, bool>) || std::is_enum_v<P>>> {
  static ArgParser Parser() { return IntArg(); }
  static P From(const ArgValue& v) { return std::holds_alternative<int>(v) ? static_cast<P>(std::get<int>(v)) : P{}; }
};
template <class P> struct ArgTraits<P, std::enable_if_t<std::is_floating_point_v<P>>> {
  static ArgParser Parser() { return FloatArg(); }
  static P From(const ArgValue& v) {
    if (std::holds_alternative<float>(v)) return static_cast<P>(std::get<float>(v));
    if (std::holds_alternative<int>(v)) return static_cast<P>(std::get<int>(v));
    return P{};
  }
};
template <> struct ArgTraits<std::string> {
  static ArgParser Parser() { return StringArg(); }
  static std::string From(const ArgValue& v) {
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
  }
};
// Pointer parameters: an object, its transform, or a component on it.
template <class T> struct ArgTraits<T*> {
  static ArgParser Parser() { return ReferenceArg(); }
  static T* From(const ArgValue& v) {
    if (!std::holds_alternative<Ref<GameObject>>(v)) return nullptr;
    GameObject* o = std::get<Ref<GameObject>>(v).get();
    return o ? TargetOn<T>(*o) : nullptr;
  }
};

}  // namespace cape
