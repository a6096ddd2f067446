#pragma once
// Lights. The first enabled directional light is the sun: it lights everything, and with
// shadows on it casts them from a shadow map around the main camera. Point lights (up to
// eight nearest the camera's view) add their light within `range`.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };  // spot lights shine as points
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
CAPE_ENUM_RANGE(LightType, LightType::Spot, LightType::Point);
CAPE_ENUM_RANGE(LightShadows, LightShadows::None, LightShadows::Soft);

class Light : public Component {
  CAPE_COMPONENT(Light)
public:
  LightType lightType = LightType::Directional;
  Color color{1, 0.96f, 0.88f, 1};
  NonNegativeFloat intensity{1};
  NonNegativeFloat range{10};  // metres (point)
  LightShadows shadows = LightShadows::Soft;
  UnitFraction shadowStrength{0.8f};  // 0 no darkening .. 1 full
  // A point light that shines only while the city's lights are on (dusk, night): street lamps.
  bool nightOnly = false;
  // Seconds over which a point light fades out after it is enabled (0: steady): the flash of
  // a shot or a blast.
  float fadeTime = 0;
  // The share of the intensity left now (1 for a steady light).
  float Fade() const;

  void OnEnable() override;
  void OnDisable() override;

  // Unit direction the light travels in (the object's forward).
  Vec3 direction() const;

private:
  float enabledAt_ = 0;  // game time of the last enable (s)
};

}  // namespace cape
