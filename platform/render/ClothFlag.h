#pragma once
// A flag of cloth on a pole: the cloth (platform/physics/Cloth.h) is pinned along the object's
// +Y axis from its origin up `height` metres and streams out with the wind, stepped on the fixed
// step. It draws through the object's MeshFilter and MeshRenderer (the cloth replaces the
// filter's shape), so its look is the renderer's material.
#include <memory>

#include "platform/data/Reflection.h"
#include "platform/physics/Cloth.h"
#include "platform/render/Mesh.h"

namespace cape {

class ClothFlag : public Component {
  CAPE_COMPONENT(ClothFlag)
public:
  float width = 1.5f;        // metres out from the pole
  float height = 1.0f;       // metres along the pole
  Vec3 wind{5, 0, 1.5f};     // the air's velocity, world (m/s)
  float gustiness = 0.4f;    // 0 steady .. 1 the wind swings between calm and twice as strong
  // Metres from the main camera beyond which the flag holds still (too far to see it move).
  float simulateDistance = 60;

  void FixedUpdate() override;
  void LateUpdate() override;
  const Cloth& cloth() const { return cloth_; }

private:
  void Pins(std::vector<Vec3>& pins) const;
  Cloth cloth_;
  std::shared_ptr<MeshData> mesh_;
  float clock_ = 0;  // seconds simulated
  bool moved_ = false;  // stepped since the mesh was last written
  int steps_ = 0;       // fixed steps seen while near enough to move
};

}  // namespace cape
