#pragma once
// A sound emitter on a scene object. It plays one clip at a time (`clip`, through Play) plus
// any number of overlapping one-shots (PlayOneShot), all with the source's pitch, volume and
// placement.
//
// A source plays only while it is enabled on an active object: disabling it, or deactivating
// its object, stops everything it plays. Becoming enabled with `playOnAwake` set and a clip
// plays the clip from the start (at creation, and each time it is enabled again).
// Positions advance with unscaled time x pitch (see AudioSystem); a clip that does not loop
// ends when its position reaches its length.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class AudioSystem;

class AudioSource : public Component {
  CAPE_COMPONENT(AudioSource)
public:
  ~AudioSource() override;

  AudioClipRef clip;
  bool playOnAwake = true;
  bool loop = false;
  FloatIn<-3, 3> pitch{1};  // playback rate: 2 plays twice as fast, an octave up; <= 0 holds still
  UnitFraction volume{1};
  UnitFraction spatialBlend{0};  // 0: heard alike everywhere; 1: placed and attenuated by distance
  bool mute = false;        // keeps playing, silently
  NonNegativeFloat minDistance{1};  // metres: full volume up to this distance (when placed)
  NonNegativeFloat maxDistance{500};  // metres: the attenuation stops growing beyond this distance
  bool music = false;       // heard at the music volume of the player's mix, else the effects volume

  // Plays `clip` from the start (restarting it if it plays or is paused; one-shots carry on).
  // Nothing without a clip, or while the source is disabled or its object inactive.
  void Play();
  // Stops the clip and every one-shot; the position returns to 0.
  void Stop();
  // Holds the clip and the one-shots where they are; isPlaying reads false until UnPause.
  void Pause();
  void UnPause();
  // Plays `oneShot` once, over whatever else plays, at volume x volumeScale. Leaves `clip`
  // and time() alone. Nothing for an empty clip or a disabled source.
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);

  // True while the clip or a one-shot plays (false while paused).
  bool isPlaying() const;
  // Position of the clip in seconds (0 when it does not play).
  float time() const;
  // Moves the playing clip to `seconds` (clamped into the clip); nothing when it does not play.
  void set_time(float seconds);
  bool isPaused() const { return paused_; }
  std::size_t oneShotCount() const { return oneShots_.size(); }

  // A temporary object "One shot audio" at `position` that plays `clip` fully placed and
  // removes itself when the clip ends.
  static void PlayClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume = 1);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class AudioSystem;
  struct Voice {
    std::uint64_t id = 0;
    std::uint64_t seek = 0;
    AudioClipRef clip;
    double position = 0;  // seconds into the clip
    float volumeScale = 1;
  };
  Voice NewVoice(const AudioClipRef& c, float volumeScale);
  // Moves every voice on by `seconds` of real time; drops the ones that ended.
  void Advance(double seconds);

  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  bool paused_ = false;

  AudioSystem* system_ = nullptr;  // cleared by the system when it goes first
  std::size_t allSlot_ = 0, enabledSlot_ = 0;
  bool inAll_ = false, inEnabled_ = false;
};

}  // namespace cape
