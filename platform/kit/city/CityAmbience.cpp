/*
 * Fades two sound sources against each other on every update: the listener's height above this
 * object becomes an eased share from 0 to 1, which weights the roof source while the remainder
 * weights the street source.
 */
#include "platform/kit/city/CityAmbience.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"

namespace cape {

CAPE_REGISTER(CityAmbience) {
  b.field("street", &CityAmbience::street);
  b.field("roof", &CityAmbience::roof);
  b.field("streetVolume", &CityAmbience::streetVolume);
  b.field("roofVolume", &CityAmbience::roofVolume);
  b.field("streetHeight", &CityAmbience::streetHeight);
  b.field("roofHeight", &CityAmbience::roofHeight);
  b.state("height", &CityAmbience::height_);
}

void CityAmbience::Update() {
  AudioSystem* audio = AudioSystem::CurrentOrNull();
  AudioListener* l = audio ? audio->listener() : nullptr;
  height_ = l ? l->transform().position().y - transform().position().y : 0;
  // The floor keeps equal heights from dividing by zero.
  const float span = std::max(0.01f, roofHeight - streetHeight);
  float k = Clamp01((height_ - streetHeight) / span);
  // With the default heights, 9 m up gives k = 0.25, eased to 0.156.
  k = k * k * (3 - 2 * k);
  if (AudioSource* s = street.get()) s->volume = streetVolume * (1 - k);
  if (AudioSource* r = roof.get()) r->volume = roofVolume * k;
}

}  // namespace cape
