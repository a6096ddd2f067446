#pragma once
// The mesh of an object: a procedural shape (see Mesh.h for what `size` means per shape).
// A MeshRenderer on the same object draws it.
#include <memory>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/render/Mesh.h"

namespace cape {

class MeshFilter : public Component {
  CAPE_COMPONENT(MeshFilter)
public:
  MeshShape mesh = MeshShape::Box;
  Vec3 size{1, 1, 1};  // metres
  IntIn<3, 256> segments{16};  // sides around the round shapes

  // The shared mesh for the current fields (rebuilt when they change); nullptr for None. A mesh
  // given by SetMesh (cloth, made in code) takes the place of the shape.
  std::shared_ptr<const MeshData> sharedMesh() const;
  void SetMesh(std::shared_ptr<const MeshData> m) { custom_ = std::move(m); }

private:
  std::shared_ptr<const MeshData> custom_;
  mutable std::shared_ptr<const MeshData> cached_;
  mutable MeshShape cachedShape_ = MeshShape::None;
  mutable Vec3 cachedSize_{0, 0, 0};
  mutable int cachedSegments_ = 0;
};

}  // namespace cape
