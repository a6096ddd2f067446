#pragma once
// The ears of the scene, usually on the main camera: spatial sound is placed and attenuated
// relative to the first enabled listener. The global settings below belong to the current
// engine's audio and hold whether or not a listener exists.
#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

namespace cape {

class AudioSystem;

class AudioListener : public Component {
  CAPE_COMPONENT(AudioListener)
public:
  ~AudioListener() override;

  // Master volume, 0..1 (values outside are clamped).
  static float volume();
  static void setVolume(float v);
  // While true every playback position holds still (isPlaying is unchanged) and nothing is
  // heard; ads set it while they show.
  static bool pause();
  static void setPause(bool p);

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace cape
