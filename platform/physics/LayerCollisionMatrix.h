#pragma once
// Which pairs of the 32 layers make contacts. By default every pair does. In
// assets/project.json the "layerCollisions" section lists the pairs that do not:
//
//   "layerCollisions": [["Characters", "Node"], ["Vehicles", "Node"], ["Ignore Raycast", 9]]
//
// each entry two layers, by name or by index 0..31 (a pair may be one layer twice).
#include <array>
#include <cstdint>

#include "platform/data/ProjectSettings.h"

namespace cape {

class LayerCollisionMatrix {
public:
  LayerCollisionMatrix() { rows_.fill(~0u); }
  // Reads project.layerCollisions; throws DataError naming the project file and the entry.
  static LayerCollisionMatrix FromProject(const ProjectSettings& project);

  bool Collide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (rows_[static_cast<std::size_t>(a)] >> b) & 1u;
  }
  void SetIgnore(int a, int b, bool ignore);
  // The layers that layer `a` collides with, as bits.
  std::uint32_t Row(int a) const { return (a < 0 || a > 31) ? 0u : rows_[static_cast<std::size_t>(a)]; }
  bool operator==(const LayerCollisionMatrix&) const = default;

private:
  std::array<std::uint32_t, 32> rows_;
};

}  // namespace cape
