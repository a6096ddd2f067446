#pragma once
// The audio layer of an engine: the sources and listeners that take part, the global listener
// settings, the playback clock, the cache of clip files, and the backend that makes it heard.
//
// Playback positions advance at the start of every frame (FrameBegin) by the frame's
// unscaled time x each source's pitch: the time scale does not slow sound, the listener's
// pause freezes it. The backend is brought in line at the end of the frame (FrameEnd).
//
// The backend is chosen when the first frame runs (and again after SetHeadless changes):
//   - silent when the environment variable CAPE_AUDIO is "silent", when the process runs
//     headless (the default until SetHeadless(false)), or when no output device opens (one
//     line in the log says why);
//   - otherwise OpenAL Soft on the default output device.
// The silent backend keeps the same state as the audible one: isPlaying ends when a clip ends.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"

namespace cape {

class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
public:
  AudioSystem();
  ~AudioSystem() override;
  // The current engine's audio system; throws std::logic_error when there is none.
  static AudioSystem& Current();
  static AudioSystem* CurrentOrNull();

  // Process-wide: true (the default) keeps every engine silent; the windowed game calls
  // SetHeadless(false) before its first frame to ask for an output device.
  static void SetHeadless(bool headless);
  static bool headless();

  // Puts a backend in place for good (tests, tools); SetHeadless no longer replaces it.
  void UseBackend(std::unique_ptr<AudioBackend> backend);
  // The backend in use, choosing it now if no frame has run yet.
  AudioBackend& backend();

  // Listener settings (see AudioListener::volume and AudioListener::pause).
  float volume = 1;    // 0..1, scales everything heard
  bool paused = false; // freezes every playback position
  // The player's mix: sources marked `music` follow musicVolume, every other effectsVolume
  // (0..1, on top of `volume`).
  float musicVolume = 1, effectsVolume = 1;

  // Every source that has woken and not been destroyed, in no particular order (active or
  // not: callers that want the active ones check gameObject().activeInHierarchy()).
  const std::vector<AudioSource*>& sources() const { return all_; }
  // Sources that are enabled on active objects: the ones that can play.
  const std::vector<AudioSource*>& playingSources() const { return enabled_; }
  // The listener that positions sound: the first enabled one, or none (then sound is heard
  // from the world origin, facing +Z).
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

  // The clip of a WAV file at a full path, read once per engine. `name` is its data form.
  AudioClipRef LoadFile(const std::string& path, const std::string& name);

  // The mix the backend is given this frame (built on demand: tests read it).
  MixFrame BuildMix() const;

  void FrameBegin() override;
  void FrameEnd() override;

private:
  friend class AudioSource;
  friend class AudioListener;
  void ChooseBackend();
  // Registration by the components themselves: sources join `all_` when they wake and
  // `enabled_` while they are enabled on an active object.
  void AddSource(AudioSource& s);
  void RemoveSource(AudioSource& s);
  void EnableSource(AudioSource& s);
  void DisableSource(AudioSource& s);
  void AddListener(AudioListener& l);
  void RemoveListener(AudioListener& l);

  std::unique_ptr<AudioBackend> backend_;
  bool pinned_ = false;       // UseBackend was called
  int chosenGeneration_ = -1; // the SetHeadless generation the backend was chosen for
  std::vector<AudioSource*> all_;
  std::vector<AudioSource*> enabled_;
  std::vector<AudioListener*> listeners_;
  std::map<std::string, AudioClipRef> files_;  // by full path
};

// The backend that makes no sound.
std::unique_ptr<AudioBackend> MakeSilentBackend();

}  // namespace cape
