#pragma once
// Music that follows the mood: two looping sources (calm and tense) play together and trade
// volume as the tension moves towards its target (SetTension, 0 calm .. 1 tense), so the
// change is a crossfade, never a cut. The game sets the tension (the wanted level, a fight).
#include "platform/audio/AudioSource.h"
#include "platform/data/Reflection.h"

namespace cape {

class MusicCrossfade : public Component {
  CAPE_COMPONENT(MusicCrossfade)
public:
  Ref<AudioSource> calm;
  Ref<AudioSource> tense;
  float volume = 0.35f;      // 0..1 of both together
  float fadeSeconds = 2.5f;  // seconds for a full change of mood
  float tension = 0;         // the target, 0..1

  void SetTension(float value);
  void Update() override;

private:
  float mix_ = 0;  // the tension heard now
};

}  // namespace cape
