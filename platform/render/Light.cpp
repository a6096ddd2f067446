#include "platform/render/Light.h"

#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(Light) {
  b.field("lightType", &Light::lightType);
  b.field("color", &Light::color);
  b.field("intensity", &Light::intensity);
  b.field("range", &Light::range);
  b.field("shadows", &Light::shadows);
  b.field("shadowStrength", &Light::shadowStrength);
  b.field("nightOnly", &Light::nightOnly);
}

void Light::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->lights.Add(*this);
}

void Light::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->lights.Remove(*this);
}

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace cape
