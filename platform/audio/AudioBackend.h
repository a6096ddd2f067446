#pragma once
// What an audio backend is told each frame. The audio system owns the playback state (which
// clip plays where, at what position); a backend only makes it heard, so every backend shows
// the same isPlaying and time.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/math/Math.h"

namespace cape {

struct VoiceMix {
  std::uint64_t id = 0;        // one start of one clip on one source; a restart is a new id
  std::uint64_t seek = 0;      // changes when the position was set by hand
  AudioClipRef clip;
  double position = 0;         // seconds into the clip
  bool loop = false;
  bool paused = false;         // the source's Pause, or a pitch of 0
  float pitch = 1;             // > 0 unless paused
  float gain = 1;              // volume x volume scale x listener volume x distance attenuation; 0 when muted
  // Where the sound comes from, in the listener's frame (x right, y up, z forward), as a
  // direction of length 0 (centre) to 1 (fully positioned): the spatial blend scales it.
  Vec3 pan{0};
};

struct MixFrame {
  bool paused = false;  // the listener's pause: every voice holds still
  std::vector<VoiceMix> voices;
};

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // False for a backend that makes no sound: the system then skips building the mix.
  virtual bool audible() const { return true; }
  // Once a frame, after positions advanced and removed objects left: voices missing from
  // `frame` are gone and must stop.
  virtual void Mix(const MixFrame& frame) = 0;
};

}  // namespace cape
