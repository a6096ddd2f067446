#pragma once
// Loops the helicopter's engine sound and eases its pitch: off, idling or moving.
#include "platform/audio/AudioClip.h"
#include "platform/data/Reflection.h"

namespace cape {

class AudioSource;

class HeliAudioManager : public Component {
  CAPE_COMPONENT(HeliAudioManager)
public:
  float onPitch = 1;          // engine on, hovering
  float movingPitch = 1.3f;   // engine on, moving
  float offPitch = 0;         // engine off
  float pitchSmoothness = 0.5f;  // seconds
  AudioClipRef audioClip;

  // One smoothing step towards the pitch of the state (slower, x2.5, unless moving).
  void SetPitch(bool isEnable, bool isMoving);

  void Start() override;
  float pitch() const { return finalPitch; }

private:
  float pitchVel = 0;
  float finalPitch = 0;
  Ref<AudioSource> audioSource;
};

}  // namespace cape
