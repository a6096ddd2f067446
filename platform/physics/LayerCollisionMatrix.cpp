/*
 * Fills a symmetric bit table of layer pairs from the project's list. FromProject starts with
 * every pair colliding, turns each entry into two indices and clears that pair through SetIgnore.
 */
#include "platform/physics/LayerCollisionMatrix.h"

namespace cape {

// Writes both halves so that Collide(a, b) and Collide(b, a) agree: ignoring 3 and 9 clears bit 9
// of row 3 and bit 3 of row 9. An index outside 0..31 changes nothing.
void LayerCollisionMatrix::SetIgnore(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto set = [&](int row, int bit) {
    const std::uint32_t m = 1u << bit;
    auto& r = rows_[static_cast<std::size_t>(row)];
    r = ignore ? (r & ~m) : (r | m);
  };
  set(a, b);
  set(b, a);
}

LayerCollisionMatrix LayerCollisionMatrix::FromProject(const ProjectSettings& project) {
  LayerCollisionMatrix m;
  const Json& j = project.layerCollisions;
  if (j.is_null()) return m;
  ReadContext ctx;
  ctx.file = project.file.empty() ? "project.json" : project.file;
  ctx.project = &project;
  ReadContext::Scope section(ctx, "layerCollisions");
  if (!j.is_array()) ctx.Fail("expected a list of layer pairs that do not collide, found " + JsonTypeName(j));
  for (std::size_t i = 0; i < j.size(); ++i) {
    // The nested scopes put the entry and element index into the context that a failure reports.
    ReadContext::Scope si(ctx, i);
    const Json& pair = j[i];
    if (!pair.is_array() || pair.size() != 2) ctx.Fail("expected a pair of layers [a, b], found " + pair.dump());
    int layers[2];
    for (std::size_t k = 0; k < 2; ++k) {
      ReadContext::Scope sk(ctx, k);
      const Json& v = pair[k];
      if (v.is_string()) {
        layers[k] = project.NameToLayer(v.get<std::string>());
        if (layers[k] < 0) ctx.Fail("unknown layer \"" + v.get<std::string>() + "\"");
      } else if (v.is_number_integer()) {
        FieldCodec<int>::Read(v, layers[k], ctx);
        if (layers[k] < 0 || layers[k] > 31) ctx.Fail("a layer index is a number from 0 to 31");
      } else {
        ctx.Fail("expected a layer name or index, found " + JsonTypeName(v));
      }
    }
    m.SetIgnore(layers[0], layers[1], true);
  }
  return m;
}

}  // namespace cape
