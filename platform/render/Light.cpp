/*
 * Registers the light's fields for reflection, and lists the light with the current render system,
 * if there is one, while it is enabled.
 */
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
  b.field("fadeTime", &Light::fadeTime);
  b.state("enabledAt", &Light::enabledAt_);
}

void Light::OnEnable() {
  enabledAt_ = Time::time();
  if (RenderSystem* rs = RenderSystem::Current()) rs->lights.Add(*this);
}

// Eases out with the square of the time left: with fadeTime 2, one second after enabling gives
// 0.25. Zero or less means no fading and avoids the division.
float Light::Fade() const {
  if (fadeTime <= 0) return 1;
  const float t = Clamp01((Time::time() - enabledAt_) / fadeTime);
  return (1 - t) * (1 - t);
}

void Light::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->lights.Remove(*this);
}

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace cape
