#pragma once
// Draws the MeshFilter of its object with a material. Renderers of the same mesh are drawn
// together in one instanced call, whatever their materials.
#include "platform/data/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cape {

class MeshFilter;

class MeshRenderer : public Component {
  CAPE_COMPONENT(MeshRenderer)
public:
  MaterialRef sharedMaterial;  // none: drawn in plain white
  bool castShadows = true;
  bool receiveShadows = true;

  void OnEnable() override;
  void OnDisable() override;

  // This renderer's own copy of its material, made on first use (later changes to the shared
  // one no longer reach it).
  Material& material();
  // The material drawn (own copy or shared), or nullptr.
  const Material* drawnMaterial() const { return sharedMaterial.asset.get(); }
  void setSharedMaterial(const MaterialRef& m) {
    sharedMaterial = m;
    ownsCopy_ = false;
  }

  MeshFilter* filter() const;
  // World-space bounding sphere of the drawn mesh; radius 0 when there is no mesh.
  void WorldBounds(Vec3& centre, float& radius) const;

private:
  bool ownsCopy_ = false;
};

}  // namespace cape
