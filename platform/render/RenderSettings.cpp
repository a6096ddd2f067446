#include "platform/render/RenderSettings.h"

#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(RenderSettings) {
  b.field("ambientSkyColor", &RenderSettings::ambientSkyColor);
  b.field("ambientGroundColor", &RenderSettings::ambientGroundColor);
  b.field("ambientIntensity", &RenderSettings::ambientIntensity);
  b.field("fog", &RenderSettings::fog);
  b.field("fogColor", &RenderSettings::fogColor);
  b.field("fogStartDistance", &RenderSettings::fogStartDistance);
  b.field("fogEndDistance", &RenderSettings::fogEndDistance);
  b.field("skyColor", &RenderSettings::skyColor);
  b.field("horizonColor", &RenderSettings::horizonColor);
  b.field("shadowDistance", &RenderSettings::shadowDistance);
  b.field("shadowResolution", &RenderSettings::shadowResolution);
}

void RenderSettings::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->settings.Add(*this);
}

void RenderSettings::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->settings.Remove(*this);
}

const RenderSettings& RenderSettings::Active() {
  if (RenderSystem* rs = RenderSystem::Current())
    if (const RenderSettings* s = rs->activeSettings()) return *s;
  static const RenderSettings defaults;
  return defaults;
}

}  // namespace cape
