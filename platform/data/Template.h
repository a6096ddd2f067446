#pragma once
// Templates: object trees kept as data under assets/templates/, copied into the running scene
// on demand. In data a template reference is the file's path relative to the assets folder.
#include <memory>
#include <string>

#include "platform/data/Codecs.h"

namespace cape {

struct Template {
  std::string file;  // relative to the assets folder
  Json data;         // the root object entry
  // Set once a copy has failed to build (its error logged then); later copies fail quietly.
  mutable bool failedToBuild = false;
};

struct TemplateRef {
  std::shared_ptr<const Template> asset;
  explicit operator bool() const { return static_cast<bool>(asset); }
  bool operator==(const TemplateRef& o) const { return asset == o.asset; }
};

template <> struct FieldCodec<TemplateRef> {
  static void Read(const Json& j, TemplateRef& v, ReadContext& ctx);
  static Json Write(const TemplateRef& v) { return v.asset ? Json(v.asset->file) : Json(nullptr); }
};

// Copies a template into the active scene (or under `parent`), awake and enabled. The root
// takes `position` and `rotation` in the world. Returns nullptr for an empty reference.
GameObject* Instantiate(const TemplateRef& t, Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace cape
