/*
 * Describes a field purely from its static type, so no object or value is needed. Two function
 * templates each walk a chain of compile-time branches, one giving the type's name and the other
 * its permitted range. Small traits in the detail namespace take apart lists, references and
 * bounded numbers, and both functions call themselves on the inner type where a wrapper has one to
 * describe. A type that no naming branch recognises falls back to its demangled C++ name, while
 * one without a known range gives an empty string.
 */
#pragma once
// What a registered field holds, in words, for the reference pages the runner prints
// (`capecity --components`): its type ("float", "vector3", "reference to Transform", "list of
// reference to GameObject") and the range scene data must keep it in ("0..1", "0 or more"; empty
// when any value of the type is accepted).
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"
#include "platform/data/Codecs.h"
#include "platform/data/RangedFields.h"
#include "platform/math/Math.h"

namespace cape {

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {
  using Item = T;
};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T> struct IsBounded : std::false_type {};
template <class T, long long Lo, long long Hi> struct IsBounded<Bounded<T, Lo, Hi>> : std::true_type {
  using Value = T;
  static std::string Range() { return std::to_string(Lo) + ".." + std::to_string(Hi); }
};
template <class T, class = void> struct HasEnumRange : std::false_type {};
// EnumRange has no general definition, so naming its first member fails substitution for an enum
// without CAPE_ENUM_RANGE and the false case above is chosen instead of a compile error.
template <class T> struct HasEnumRange<T, std::void_t<decltype(EnumRange<T>::first)>> : std::true_type {};
template <class T, class = void> struct HasStaticType : std::false_type {};
template <class T> struct HasStaticType<T, std::void_t<decltype(T::StaticType())>> : std::true_type {};

// The C++ name without its namespace ("cape::CallbackList" -> "CallbackList").
inline std::string PlainName(const std::type_info& t) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free after being
  // copied into name; on failure the raw mangled name is used.
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : t.name();
  std::free(d);
  // Erases every occurrence, six characters each, so qualifiers inside template arguments go too.
  for (std::string::size_type at; (at = name.find("cape::")) != std::string::npos;) name.erase(at, 6);
  return name;
}
}  // namespace detail

template <class T> std::string FieldTypeName() {
  using M = std::decay_t<T>;
  // Must precede the integer branches: bool is an unsigned integral type and would otherwise be
  // named "unsigned int".
  if constexpr (std::is_same_v<M, bool>) return "bool";
  else if constexpr (std::is_enum_v<M> || (std::is_integral_v<M> && std::is_signed_v<M>)) return "int";
  else if constexpr (std::is_integral_v<M>) return "unsigned int";
  else if constexpr (std::is_floating_point_v<M> || std::is_same_v<M, NonNegativeFloat> || std::is_same_v<M, UnitFraction> ||
                     std::is_same_v<M, ShapeLength> ||
                     std::is_same_v<M, PositiveFloat>)
    return "float";
  else if constexpr (detail::IsBounded<M>::value) return FieldTypeName<typename detail::IsBounded<M>::Value>();
  else if constexpr (std::is_same_v<M, std::string>) return "string";
  else if constexpr (std::is_same_v<M, Vec2>) return "vector2";
  else if constexpr (std::is_same_v<M, Vec3> || std::is_same_v<M, NonNegativeVec3>) return "vector3";
  else if constexpr (std::is_same_v<M, Vec4>) return "vector4";
  else if constexpr (std::is_same_v<M, Quat>) return "rotation";
  else if constexpr (std::is_same_v<M, Color>) return "colour";
  else if constexpr (std::is_same_v<M, LayerMask>) return "layer mask";
  else if constexpr (detail::IsVector<M>::value) return "list of " + FieldTypeName<typename detail::IsVector<M>::Item>();
  else if constexpr (detail::IsRef<M>::value) {
    using Target = typename detail::IsRef<M>::Target;
    // Prefers the name the target type gives itself; the demangled name serves targets without
    // StaticType.
    if constexpr (detail::HasStaticType<Target>::value) return "reference to " + Target::StaticType().name;
    else return "reference to " + detail::PlainName(typeid(Target));
  } else return detail::PlainName(typeid(M));
}

// A list reports the range of its items, not of its length: a vector of Bounded<int, 1, 8> gives
// "1..8". Ranges of Bounded and of enums come from their declarations, but those of the other
// named types are literals here and must be kept in step by hand.
template <class T> std::string FieldRange() {
  using M = std::decay_t<T>;
  if constexpr (std::is_same_v<M, UnitFraction>) return "0..1";
  else if constexpr (std::is_same_v<M, NonNegativeFloat>) return "0 or more";
  else if constexpr (std::is_same_v<M, ShapeLength> || std::is_same_v<M, NonNegativeVec3>) return "0..100000";
  else if constexpr (std::is_same_v<M, PositiveFloat>) return "more than 0";
  else if constexpr (detail::IsBounded<M>::value) return detail::IsBounded<M>::Range();
  else if constexpr (std::is_enum_v<M> && detail::HasEnumRange<M>::value)
    return std::to_string(static_cast<long long>(EnumRange<M>::first)) + ".." +
           std::to_string(static_cast<long long>(EnumRange<M>::last));
  else if constexpr (detail::IsVector<M>::value) return FieldRange<typename detail::IsVector<M>::Item>();
  else return "";
}

}  // namespace cape
