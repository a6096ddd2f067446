/*
 * Converts materials between JSON and memory. A reference is read from null (no material), a
 * string (loaded through the current RenderSystem) or an object (a new material built on the
 * spot). Writing picks the form from the material's `file`, so a path read from data goes back out
 * as a path.
 */
#include "platform/render/Material.h"

#include "platform/data/AssetDatabase.h"
#include "platform/render/RenderSystem.h"

namespace cape {

// Keys that are absent leave their members of `m` untouched, so the values the caller starts with
// act as the defaults.
void ReadMaterialObject(const Json& j, Material& m, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a material {\"color\", \"emission\", \"burnt\", \"pattern\", \"smoothness\", \"metalness\", \"nightEmission\"}, found " + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope s(ctx, it.key());
    const std::string& k = it.key();
    if (k == "color") FieldCodec<Color>::Read(it.value(), m.color, ctx);
    else if (k == "emission") FieldCodec<Color>::Read(it.value(), m.emission, ctx);
    else if (k == "burnt") FieldCodec<bool>::Read(it.value(), m.burnt, ctx);
    else if (k == "smoothness") FieldCodec<float>::Read(it.value(), m.smoothness, ctx);
    else if (k == "metalness") FieldCodec<float>::Read(it.value(), m.metalness, ctx);
    else if (k == "nightEmission") FieldCodec<Color>::Read(it.value(), m.nightEmission, ctx);
    else if (k == "pattern") {
      int p = 0;
      FieldCodec<int>::Read(it.value(), p, ctx);
      // Checked while still an int, so that -1 or 7 is reported instead of being cast to a value
      // with no enumerator.
      if (p < 0 || p >= kMaterialPatterns)
        ctx.Fail("pattern must be 0 (plain), 1 (windows), 2 (tiles), 3 (dashes), 4 (zebra), 5 (helipad) or 6 (foliage)");
      m.pattern = static_cast<MaterialPattern>(p);
    } else ctx.Fail("unknown key \"" + k + "\" of a material (expected color, emission, burnt, pattern, smoothness, metalness, nightEmission)");
  }
}

Json WriteMaterialObject(const Material& m) {
  return {{"color", FieldCodec<Color>::Write(m.color)},
          {"emission", FieldCodec<Color>::Write(m.emission)},
          {"burnt", m.burnt},
          {"pattern", static_cast<int>(m.pattern)},
          {"smoothness", FieldCodec<float>::Write(m.smoothness)},
          {"metalness", FieldCodec<float>::Write(m.metalness)},
          {"nightEmission", FieldCodec<Color>::Write(m.nightEmission)}};
}

void FieldCodec<MaterialRef>::Read(const Json& j, MaterialRef& v, ReadContext& ctx) {
  if (j.is_null()) {
    v = {};
  } else if (j.is_string()) {
    RenderSystem* rs = RenderSystem::Current();
    // The next line dereferences `rs`, so this relies on Fail not returning.
    if (!rs || !ctx.assets) ctx.Fail("material files cannot be referred to here");
    v = rs->LoadMaterial(j.get<std::string>(), ctx);
  } else if (j.is_object()) {
    Material m;
    ReadMaterialObject(j, m, ctx);
    // Two identical inline objects give two separate materials, which compare unequal because
    // MaterialRef compares pointers.
    v = MaterialRef::Make(std::move(m));
  } else {
    ctx.Fail("expected a material file path, a material object or null, found " + JsonTypeName(j));
  }
}

Json FieldCodec<MaterialRef>::Write(const MaterialRef& v) {
  if (!v) return nullptr;
  // Only the path is written, so values changed in memory on a file's material are not saved here.
  if (!v->file.empty()) return v->file;
  return WriteMaterialObject(*v);
}

}  // namespace cape
