#pragma once
// The sound of the place the listener is in: traffic hum down in the streets, wind up on the
// roofs. Two looping sources trade volume with the listener's height above the street.
#include "platform/audio/AudioSource.h"
#include "platform/data/Reflection.h"

namespace cape {

class CityAmbience : public Component {
  CAPE_COMPONENT(CityAmbience)
public:
  Ref<AudioSource> street;  // traffic hum
  Ref<AudioSource> roof;    // wind
  float streetVolume = 0.5f;
  float roofVolume = 0.45f;
  float streetHeight = 4;   // metres: below this only the street is heard
  float roofHeight = 24;    // metres: above this only the wind

  void Update() override;

private:
  float height_ = 0;  // the listener's height last frame (m)
};

}  // namespace cape
