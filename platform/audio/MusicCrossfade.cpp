/*
 * Fades between two music sources by moving a mix value towards the wanted tension in unscaled
 * time and setting both volumes from it on every Update. Volumes set on those sources elsewhere
 * are therefore overwritten; starting the sources is left to others.
 */
#include "platform/audio/MusicCrossfade.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(MusicCrossfade) {
  b.field("calm", &MusicCrossfade::calm);
  b.field("tense", &MusicCrossfade::tense);
  b.field("volume", &MusicCrossfade::volume);
  b.field("fadeSeconds", &MusicCrossfade::fadeSeconds);
  b.field("tension", &MusicCrossfade::tension);
  b.state("mix", &MusicCrossfade::mix_);
  b.op("SetTension", &MusicCrossfade::SetTension);
}

void MusicCrossfade::SetTension(float value) { tension = Clamp01(value); }

void MusicCrossfade::Update() {
  // With fadeSeconds 4 and a 0.1 s frame the step is 0.025, so a full change takes 40 frames. Zero
  // or less jumps at once.
  const float step = fadeSeconds > 0 ? Time::unscaledDeltaTime() / fadeSeconds : 1.0f;
  mix_ = MoveTowards(mix_, Clamp01(tension), step);
  // Equal-power: the sum of both stays as loud through the change.
  const float a = std::cos(mix_ * 1.5707963f), b = std::sin(mix_ * 1.5707963f);
  // At mix 0.5 both factors are about 0.707, and their squares add up to 1.
  if (AudioSource* c = calm.get()) c->volume = volume * a;
  if (AudioSource* t = tense.get()) t->volume = volume * b;
}

}  // namespace cape
