/*
 * Supplies the scene's ambient, fog, sky and sun values to the renderer. Components join the
 * render system's list while enabled, Active() picks the one in force or falls back to defaults,
 * and LightingFor() combines its colours with the sun passed in, replacing them with fixed
 * palettes at dusk and night.
 */
#include "platform/render/RenderSettings.h"

#include <cmath>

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
  b.field("timeOfDay", &RenderSettings::timeOfDay);
  b.field("cloudCover", &RenderSettings::cloudCover);
  b.field("exposure", &RenderSettings::exposure);
}

// Changes nothing stored; the result is worked out on each call. Cloud cover, exposure and fog
// distances are not part of it and hold at every hour.
RenderSettings::Lighting RenderSettings::LightingFor(Vec3 sunDirection, Vec3 sunColor) const {
  auto rgb = [](Color c) { return Vec3(c.r, c.g, c.b); };
  Lighting l;
  l.sunDirection = sunDirection;
  l.sunColor = sunColor;
  l.ambientSky = rgb(ambientSkyColor) * ambientIntensity.value;
  l.ambientGround = rgb(ambientGroundColor) * ambientIntensity.value;
  l.fogColor = rgb(fogColor);
  l.skyColor = rgb(skyColor);
  l.horizonColor = rgb(horizonColor);
  // Any value other than 1 or 2 counts as day. Past this point ambientIntensity and the sun's own
  // colour no longer matter.
  if (timeOfDay != 1 && timeOfDay != 2) return l;
  // The sun (or the moon) keeps its compass bearing and takes the hour's height.
  Vec3 flat(sunDirection.x, 0, sunDirection.z);
  // A sun pointing straight down has no bearing, and normalising a zero vector would be
  // meaningless, so +Z stands in.
  flat = Dot(flat, flat) > 1e-6f ? Normalized(flat) : Vec3(0, 0, 1);
  const bool dusk = timeOfDay == 1;
  const float elevation = (dusk ? 6.0f : 50.0f) * Deg2Rad;
  // The direction is the way light travels, hence the negative height: at 6 degrees y is about
  // -0.105 and the horizontal part 0.995.
  l.sunDirection = Normalized(flat * std::cos(elevation) + Vec3(0, -std::sin(elevation), 0));
  if (dusk) {
    l.sunColor = Vec3(1.0f, 0.52f, 0.28f) * 1.5f;
    l.ambientSky = Vec3(0.42f, 0.36f, 0.52f) * 0.75f;
    l.ambientGround = Vec3(0.30f, 0.22f, 0.20f) * 0.6f;
    l.skyColor = Vec3(0.20f, 0.24f, 0.48f);
    l.horizonColor = Vec3(0.98f, 0.58f, 0.36f);
    l.fogColor = Vec3(0.72f, 0.50f, 0.46f);
    // Scales materials' night emission and night-only lights, so at dusk they shine at 65%.
    l.lightsOn = 0.65f;
  } else {
    l.sunColor = Vec3(0.40f, 0.48f, 0.70f) * 0.35f;
    l.ambientSky = Vec3(0.14f, 0.17f, 0.28f);
    l.ambientGround = Vec3(0.07f, 0.07f, 0.09f);
    l.skyColor = Vec3(0.015f, 0.025f, 0.07f);
    l.horizonColor = Vec3(0.10f, 0.11f, 0.18f);
    l.fogColor = Vec3(0.08f, 0.09f, 0.14f);
    l.lightsOn = 1;
  }
  return l;
}

void RenderSettings::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->settings.Add(*this);
}

void RenderSettings::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->settings.Remove(*this);
}

// The reference may point at a live component, so fetch it anew rather than keeping it.
const RenderSettings& RenderSettings::Active() {
  if (RenderSystem* rs = RenderSystem::Current())
    if (const RenderSettings* s = rs->activeSettings()) return *s;
  // Never enabled, so it never enters the render system's list.
  static const RenderSettings defaults;
  return defaults;
}

}  // namespace cape
