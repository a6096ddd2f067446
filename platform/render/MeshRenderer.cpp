/*
 * Ties an object's mesh and material to the render system and keeps material edits private to one
 * renderer. While enabled, the component is in the current RenderSystem's `renderers`.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(MeshRenderer) {
  b.field("sharedMaterial", &MeshRenderer::sharedMaterial);
  b.field("castShadows", &MeshRenderer::castShadows);
  b.field("receiveShadows", &MeshRenderer::receiveShadows);
  b.state("ownsMaterialCopy", &MeshRenderer::ownsCopy_);
}

void MeshRenderer::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->renderers.Add(*this);
}

void MeshRenderer::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->renderers.Remove(*this);
}

Material& MeshRenderer::material() {
  if (!ownsCopy_ || !sharedMaterial) {
    Material copy = sharedMaterial ? *sharedMaterial : Material{};
    // The copy no longer matches its file; with the path cleared it is written out in full instead
    // of as a reference.
    copy.file.clear();
    sharedMaterial = MaterialRef::Make(std::move(copy));
    ownsCopy_ = true;
  }
  return *sharedMaterial;
}

MeshFilter* MeshRenderer::filter() const { return GetComponent<MeshFilter>(); }

void MeshRenderer::WorldBounds(Vec3& centre, float& radius) const {
  centre = transform().position();
  radius = 0;
  MeshFilter* f = filter();
  if (!f) return;
  auto mesh = f->sharedMesh();
  if (!mesh) return;
  const glm::mat4 m = transform().localToWorldMatrix();
  centre = Vec3(m * Vec4(mesh->boundsCenter(), 1));
  // The columns' lengths are the scales along the axes. The largest is used so that the sphere
  // still covers a stretched mesh: scales of 1, 3 and 2 multiply the radius by 3.
  const float scale = std::max({Magnitude(Vec3(m[0])), Magnitude(Vec3(m[1])), Magnitude(Vec3(m[2]))});
  radius = mesh->boundingRadius() * scale;
}

}  // namespace cape
