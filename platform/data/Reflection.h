#pragma once
// The one registry of component types. Each type registers once, beside its class:
//
//   class Lamp : public Component {
//     CAPE_COMPONENT(Lamp)
//   public:
//     float intensity = 1;      // candela
//     void Toggle();
//   private:
//     bool lit_ = false;
//   };
//
//   CAPE_REGISTER(Lamp) {
//     b.field("intensity", &Lamp::intensity);   // public: set from scene data
//     b.state("lit", &Lamp::lit_);              // private: shown, never set from data
//     b.op("Toggle", &Lamp::Toggle);            // callable from data, buttons and the runner
//   }
//
// The loader, the runner's dump and any inspector all read this registry.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/data/Codecs.h"
#include "platform/data/FieldTypeName.h"

namespace cape {

struct FieldInfo {
  std::string key;
  bool readOnly = false;
  std::string (*typeName)() = nullptr;  // in words (FieldTypeName.h); asked when needed, as
                                        // it may name a type still registering
  std::string range;     // what scene data must keep it in; empty: any value of the type
  std::function<void(Component&, const Json&, ReadContext&)> read;  // null when read-only
  std::function<Json(const Component&)> write;
};

struct OpInfo {
  std::string name;
  std::vector<ArgParser> params;
  std::function<void(Component&, const std::vector<ArgValue>&)> invoke;
  // Turns JSON arguments into values for `invoke`; throws DataError through ctx on a mismatch.
  std::vector<ArgValue> ParseArgs(const Json& args, ReadContext& ctx) const;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Checks that span several fields (a count that a list must reach), run once the fields of a
  // component entry are read from data; each calls ctx.Fail naming the field at fault.
  std::vector<std::function<void(const Component&, ReadContext&)>> checks;
  const FieldInfo* FindField(std::string_view key) const;
  const OpInfo* FindOp(std::string_view op) const;
};

class TypeRegistry {
public:
  static TypeRegistry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }
  TypeInfo& Add(std::string name);

private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
};

// The first component on `object` whose registered type is `typeName`.
Component* FindComponentByType(const GameObject& object, std::string_view typeName);

namespace detail {
template <class F> struct MemberFn;
template <class R, class C, class... A> struct MemberFn<R (C::*)(A...)> {
  using Args = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
};
template <class R, class C, class... A> struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};
}  // namespace detail

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A public field: set from scene data, shown in the dump.
  template <class M> TypeBuilder& field(const char* key, M T::*member) {
    FieldInfo f;
    f.key = key;
    f.typeName = &FieldTypeName<M>;
    f.range = FieldRange<M>();
    f.read = [member](Component& c, const Json& j, ReadContext& ctx) {
      FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
    };
    f.write = [member](const Component& c) { return FieldCodec<M>::Write(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A public field whose values from data are checked further: check(value, ctx) calls
  // ctx.Fail for a value the type lets through but the field cannot use (a name of a closed set).
  template <class M, class Check> TypeBuilder& field(const char* key, M T::*member, Check check) {
    field(key, member);
    info_.fields.back().read = [member, check](Component& c, const Json& j, ReadContext& ctx) {
      M& v = static_cast<T&>(c).*member;
      FieldCodec<M>::Read(j, v, ctx);
      check(static_cast<const M&>(v), ctx);
    };
    return *this;
  }
  // A check across fields, run after the data of a component entry is read:
  // check(component, ctx) descends into the field at fault (ReadContext::Scope) and calls ctx.Fail.
  template <class Check> TypeBuilder& check(Check fn) {
    info_.checks.push_back([fn](const Component& c, ReadContext& ctx) { fn(static_cast<const T&>(c), ctx); });
    return *this;
  }
  // Private state: shown in the dump and an inspector, never set from data.
  template <class M> TypeBuilder& state(const char* key, M T::*member) {
    FieldInfo f;
    f.key = key;
    f.readOnly = true;
    f.typeName = &FieldTypeName<M>;
    f.write = [member](const Component& c) { return FieldCodec<M>::Write(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // Read-only state computed by a function of the component (static members, derived values).
  template <class F> TypeBuilder& stateFn(const char* key, F getter) {
    FieldInfo f;
    f.key = key;
    f.readOnly = true;
    f.typeName = &FieldTypeName<std::decay_t<decltype(getter(std::declval<const T&>()))>>;
    f.write = [getter](const Component& c) {
      using M = std::decay_t<decltype(getter(static_cast<const T&>(c)))>;
      return FieldCodec<M>::Write(getter(static_cast<const T&>(c)));
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A public operation, callable from data with constant arguments.
  template <class F> TypeBuilder& op(const char* name, F fn) {
    using Traits = detail::MemberFn<F>;
    OpInfo o;
    o.name = name;
    AddParams<typename Traits::Args>(o, std::make_index_sequence<Traits::arity>{});
    o.invoke = [fn](Component& c, const std::vector<ArgValue>& args) {
      Call<typename Traits::Args>(static_cast<T&>(c), fn, args, std::make_index_sequence<Traits::arity>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }
  // Takes over the fields and operations of a registered base type.
  template <class B> TypeBuilder& base() {
    const TypeInfo& b = B::StaticType();
    info_.fields.insert(info_.fields.end(), b.fields.begin(), b.fields.end());
    info_.ops.insert(info_.ops.end(), b.ops.begin(), b.ops.end());
    info_.checks.insert(info_.checks.end(), b.checks.begin(), b.checks.end());
    return *this;
  }

private:
  template <class Tuple, std::size_t... I> static void AddParams(OpInfo& o, std::index_sequence<I...>) {
    (o.params.push_back(ArgTraits<std::decay_t<std::tuple_element_t<I, Tuple>>>::Parser()), ...);
  }
  template <class Tuple, class F, std::size_t... I>
  static void Call(T& self, F fn, const std::vector<ArgValue>& args, std::index_sequence<I...>) {
    (self.*fn)(ArgTraits<std::decay_t<std::tuple_element_t<I, Tuple>>>::From(
        I < args.size() ? args[I] : ArgValue{})...);
  }
  TypeInfo& info_;
};

template <class T> const TypeInfo& RegisterType(const char* name) {
  TypeInfo& info = TypeRegistry::Get().Add(name);
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  TypeBuilder<T> b(info);
  T::Reflect(b);
  return info;
}

}  // namespace cape

// Inside the class: declares the type hooks. Leaves the access at private.
#define CAPE_COMPONENT(T)                                                        \
public:                                                                          \
  static const ::cape::TypeInfo& StaticType();                                   \
  const ::cape::TypeInfo& type() const override { return StaticType(); }         \
  static void Reflect(::cape::TypeBuilder<T>& b);                                \
                                                                                 \
private:

// In the source file, in the class's namespace, followed by the body of the registration.
#define CAPE_REGISTER_AS(T, NAME)                                                            \
  const ::cape::TypeInfo& T::StaticType() {                                                  \
    static const ::cape::TypeInfo& info = ::cape::RegisterType<T>(NAME);                     \
    return info;                                                                             \
  }                                                                                          \
  [[maybe_unused]] static const ::cape::TypeInfo& cape_registered_##T = T::StaticType();     \
  void T::Reflect([[maybe_unused]] ::cape::TypeBuilder<T>& b)
#define CAPE_REGISTER(T) CAPE_REGISTER_AS(T, #T)
