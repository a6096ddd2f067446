/*
 * Plays one looping engine clip on the object's AudioSource and afterwards changes only its pitch.
 * Movement calls SetPitch at the end of each of its updates, with the engine on or off, so the
 * pitch can ease down after shutdown.
 */
#include "vehicles/HeliAudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(HeliAudioManager) {
  b.field("onPitch", &HeliAudioManager::onPitch);
  b.field("movingPitch", &HeliAudioManager::movingPitch);
  b.field("offPitch", &HeliAudioManager::offPitch);
  b.field("pitchSmoothness", &HeliAudioManager::pitchSmoothness);
  b.state("pitchVel", &HeliAudioManager::pitchVel);
  b.state("finalPitch", &HeliAudioManager::finalPitch);
  b.field("audioClip", &HeliAudioManager::audioClip);
  b.state("audioSource", &HeliAudioManager::audioSource);
  b.op("SetPitch", &HeliAudioManager::SetPitch);
}

void HeliAudioManager::Start() {
  audioSource = GetComponent<AudioSource>();
  AudioSource* s = audioSource.get();
  if (s && audioClip) {
    s->loop = true;
    s->clip = audioClip;
    s->Play();
  }
}

void HeliAudioManager::SetPitch(bool isEnable, bool isMoving) {
  float target, smooth;
  if (isEnable && isMoving) {
    target = movingPitch;
    smooth = pitchSmoothness;
  } else {
    // With the default fields, idling aims at 1 over 1.25 seconds, while moving aims at 1.3 over
    // 0.5.
    target = isEnable ? onPitch : offPitch;
    smooth = pitchSmoothness * 2.5f;
  }
  // pitchVel carries the easing speed between calls, so a change of target bends the pitch instead
  // of making it jump.
  finalPitch = SmoothDamp(finalPitch, target, pitchVel, smooth, Time::deltaTime());
  if (AudioSource* s = audioSource.get()) s->pitch = finalPitch;
}

}  // namespace cape
