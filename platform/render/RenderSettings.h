#pragma once
// The scene's ambient light, fog, sky and shadow settings: the first enabled RenderSettings (in
// the order they were enabled) applies; without one the defaults below do.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class RenderSettings : public Component {
  CAPE_COMPONENT(RenderSettings)
public:
  // Hemisphere ambient: surfaces facing up take the sky colour, facing down the ground colour.
  Color ambientSkyColor{0.52f, 0.60f, 0.72f, 1};
  Color ambientGroundColor{0.30f, 0.28f, 0.25f, 1};
  NonNegativeFloat ambientIntensity{1};
  // Linear distance fog between the two distances (metres from the camera).
  bool fog = true;
  Color fogColor{0.68f, 0.76f, 0.85f, 1};
  NonNegativeFloat fogStartDistance{60};
  NonNegativeFloat fogEndDistance{400};
  // The sky of cameras that clear to the skybox: zenith and horizon colours.
  Color skyColor{0.32f, 0.52f, 0.82f, 1};
  Color horizonColor{0.72f, 0.80f, 0.90f, 1};
  // Shadows reach this far from the main camera (metres); the map is this many pixels square.
  float shadowDistance = 80;
  int shadowResolution = 2048;  // at most this; the graphics quality may choose less
  // The time of day: 0 day (the colours above and the sun as placed), 1 dusk (a low orange sun,
  // a warm sky, the city's lights coming on), 2 night (moonlight, lit windows and street lamps).
  int timeOfDay = 0;
  float cloudCover = 0.45f;  // 0 clear sky .. 1 overcast
  float exposure = 1.0f;     // light scale before tone mapping

  // The lighting in force for the time of day, given the sun's own direction and colour.
  struct Lighting {
    Vec3 sunDirection, sunColor, ambientSky, ambientGround, fogColor, skyColor, horizonColor;
    float lightsOn = 0;  // 0 .. 1
  };
  Lighting LightingFor(Vec3 sunDirection, Vec3 sunColor) const;

  void OnEnable() override;
  void OnDisable() override;

  // The settings in force: the first active component, or the defaults.
  static const RenderSettings& Active();
};

}  // namespace cape
