#pragma once
// Codecs for plain records (a struct of fields set together in data, such as a list of parts):
// the record lists its fields once, as (key, member pointer) pairs, in a static Fields():
//
//   struct Wheel { float radius = 0.3f; Ref<Transform> model;
//                  static auto Fields() { return std::make_tuple(RecordField("radius", &Wheel::radius),
//                                                                RecordField("model", &Wheel::model)); } };
//   template <> struct FieldCodec<Wheel> : RecordCodec<Wheel> {};
//
// In data a record is an object; absent keys keep their defaults and an unknown key is an error
// naming the key.
#include <tuple>

#include "platform/data/Codecs.h"

namespace cape {

template <class R, class T> struct RecordFieldInfo {
  const char* key;
  T R::*member;
};
template <class R, class T> constexpr RecordFieldInfo<R, T> RecordField(const char* key, T R::*member) {
  return {key, member};
}

template <class R> struct RecordCodec {
  static void Read(const Json& j, R& r, ReadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, found " + JsonTypeName(j));
    const auto fields = R::Fields();
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      std::apply([&](const auto&... f) { ((known = known || it.key() == f.key), ...); }, fields);
      if (!known) {
        ReadContext::Scope s(ctx, it.key());
        ctx.Fail("unknown field \"" + it.key() + "\"");
      }
    }
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                auto found = j.find(f.key);
                if (found == j.end()) return;
                ReadContext::Scope s(ctx, f.key);
                using Value = std::remove_reference_t<decltype(r.*(f.member))>;
                FieldCodec<Value>::Read(*found, r.*(f.member), ctx);
              }(),
              ...);
        },
        fields);
  }
  static Json Write(const R& r) {
    Json out = Json::object();
    std::apply(
        [&](const auto&... f) {
          ((out[f.key] = FieldCodec<std::remove_cvref_t<decltype(r.*(f.member))>>::Write(r.*(f.member))), ...);
        },
        R::Fields());
    return out;
  }
};

}  // namespace cape
