/*
 * Resolves an object's mesh, preferring one set from code over the procedural shape.
 */
#include "platform/render/MeshFilter.h"

namespace cape {

CAPE_REGISTER(MeshFilter) {
  b.field("mesh", &MeshFilter::mesh);
  b.field("size", &MeshFilter::size);
  b.field("segments", &MeshFilter::segments);
  b.stateFn("customMesh", [](const MeshFilter& f) { return f.custom_ ? f.custom_->name : std::string(); });
}

std::shared_ptr<const MeshData> MeshFilter::sharedMesh() const {
  if (custom_) return custom_;
  // The fields are public and can change without notice, so they are compared on each call; a
  // match avoids ProceduralMesh's lock and map lookup.
  if (!cached_ || cachedShape_ != mesh || cachedSize_ != size || cachedSegments_ != segments) {
    cached_ = ProceduralMesh(mesh, size, segments);
    cachedShape_ = mesh;
    cachedSize_ = size;
    cachedSegments_ = segments;
  }
  return cached_;
}

}  // namespace cape
