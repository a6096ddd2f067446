#pragma once
// Cloth as something to draw: a two-sided triangle mesh of the particle grid (the back's
// triangles turned the other way, its normals reversed), the points moved by `place` (into an
// object's space, or along with the body between fixed steps). Bumps the mesh's version so the
// GPU copy uploads again.
#include "platform/physics/Cloth.h"
#include "platform/render/Mesh.h"

namespace cape {

void WriteClothMesh(const Cloth& cloth, MeshData& out, const glm::mat4& place);

}  // namespace cape
