/*
 * Turns the cloth's point grid into a triangle mesh that shows from both sides. Each grid point
 * gives two vertices, a front one at index i and a back one at i + n with the normal negated, and
 * every cell gives two triangles per side. The vertices are written first because the triangles'
 * winding is then chosen from the placed positions and normals.
 */
#include "platform/render/ClothMesh.h"

#include <algorithm>

namespace cape {

void WriteClothMesh(const Cloth& cloth, MeshData& out, const glm::mat4& place) {
  const int cols = cloth.settings().columns, rows = cloth.settings().rows;
  const std::vector<Vec3>& pts = cloth.points();
  const std::size_t n = pts.size();
  out.positions.resize(2 * n);
  out.normals.resize(2 * n);
  out.uvs.resize(2 * n);
  // Clamped to the grid, so a border point takes its slope from itself and its one inner
  // neighbour.
  auto at = [&](int c, int r) { return pts[static_cast<std::size_t>(std::clamp(r, 0, rows - 1) * cols + std::clamp(c, 0, cols - 1))]; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * cols + c);
      Vec3 nrm = glm::mat3(place) * Cross(at(c, r + 1) - at(c, r - 1), at(c + 1, r) - at(c - 1, r));
      // Folded or collapsed cloth can give a cross product near zero, which could not be
      // normalized.
      nrm = Dot(nrm, nrm) > 1e-12f ? Normalized(nrm) : Vec3(0, 0, -1);
      out.positions[i] = out.positions[i + n] = Vec3(place * Vec4(pts[i], 1));
      out.normals[i] = nrm;
      out.normals[i + n] = -nrm;
      out.uvs[i] = out.uvs[i + n] = Vec2(static_cast<float>(c) / static_cast<float>(cols - 1), static_cast<float>(r) / static_cast<float>(rows - 1));
    }
  out.indices.clear();
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      // With 3 columns the first cell has a = 0, b = 1, d = 3, e = 4.
      const auto a = static_cast<std::uint32_t>(r * cols + c), b = a + 1, d = a + static_cast<std::uint32_t>(cols), e = d + 1;
      for (std::uint32_t o : {0u, static_cast<std::uint32_t>(n)}) {
        std::uint32_t t1[3] = {a + o, b + o, e + o}, t2[3] = {a + o, e + o, d + o};
        for (std::uint32_t* t : {t1, t2}) {
          const Vec3 g = Cross(out.positions[t[1]] - out.positions[t[0]], out.positions[t[2]] - out.positions[t[0]]);
          if (Dot(g, out.normals[t[0]] + out.normals[t[1]] + out.normals[t[2]]) < 0) std::swap(t[1], t[2]);
          out.indices.insert(out.indices.end(), {t[0], t[1], t[2]});
        }
      }
    }
  ComputeBounds(out);
  out.version++;
}

}  // namespace cape
