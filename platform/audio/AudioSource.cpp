/*
 * Holds the playback state of one sound emitter: a main voice and a list of one-shots, each with
 * its own id, clip handle and position. Play and PlayOneShot only create voices; the audio system
 * moves them on through Advance at the start of a frame and reads them when it builds the mix.
 * Awake and OnEnable register the source with the system, and OnDisable stops its voices and takes
 * it off the enabled list. One paused flag covers all the voices of a source.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cape {

namespace {
std::atomic<std::uint64_t> gNextVoice{1};
// Seconds; a position this close to the end counts as the end (absorbs the drift of adding
// frame times in floating point).
constexpr double kEndEpsilon = 1e-6;
}  // namespace

CAPE_REGISTER(AudioSource) {
  b.field("clip", &AudioSource::clip);
  b.field("playOnAwake", &AudioSource::playOnAwake);
  b.field("loop", &AudioSource::loop);
  b.field("pitch", &AudioSource::pitch);
  b.field("volume", &AudioSource::volume);
  b.field("spatialBlend", &AudioSource::spatialBlend);
  b.field("mute", &AudioSource::mute);
  b.field("minDistance", &AudioSource::minDistance);
  b.field("maxDistance", &AudioSource::maxDistance);
  b.field("music", &AudioSource::music);
  b.stateFn("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
  b.stateFn("time", [](const AudioSource& s) { return s.time(); });
  b.state("paused", &AudioSource::paused_);
  b.stateFn("playingClip", [](const AudioSource& s) { return s.main_ ? s.main_->clip : AudioClipRef(); });
  b.stateFn("oneShots", [](const AudioSource& s) { return static_cast<int>(s.oneShots_.size()); });
  b.op("Play", &AudioSource::Play);
  b.op("Stop", &AudioSource::Stop);
  b.op("Pause", &AudioSource::Pause);
  b.op("UnPause", &AudioSource::UnPause);
  b.op("PlayOneShot", &AudioSource::PlayOneShot);
}

// The system's lists hold raw pointers, so a source must be off them before its memory goes.
AudioSource::~AudioSource() {
  if (system_) system_->RemoveSource(*this);
}

AudioSource::Voice AudioSource::NewVoice(const AudioClipRef& c, float volumeScale) {
  Voice v;
  v.id = gNextVoice++;
  v.clip = c;
  v.volumeScale = volumeScale;
  return v;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip) return;
  // The new id is what tells a backend that this is a restart and not the old voice going on. The
  // voice keeps its own clip handle, so assigning `clip` later does not change what is playing.
  main_ = NewVoice(clip, 1);
  paused_ = false;
}

void AudioSource::Stop() {
  main_.reset();
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (main_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShot) return;
  // The paused flag is left alone: a one-shot added to a paused source waits at position 0 until
  // UnPause or Play.
  oneShots_.push_back(NewVoice(oneShot, volumeScale));
}

bool AudioSource::isPlaying() const { return !paused_ && (main_ || !oneShots_.empty()); }

float AudioSource::time() const { return main_ ? static_cast<float>(main_->position) : 0.0f; }

void AudioSource::set_time(float seconds) {
  if (!main_) return;
  const double length = main_->clip->length();
  main_->position = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, length));
  // Marks a jump, which a backend could not tell from normal progress by the position alone.
  ++main_->seek;
}

void AudioSource::Advance(double seconds) {
  if (paused_ || !(pitch > 0)) return;
  const double step = seconds * pitch;
  if (main_) {
    const double length = main_->clip->length();
    main_->position += step;
    if (main_->position + kEndEpsilon >= length) {
      if (loop && length > 0) {
        // The remainder keeps the overshoot, so the loop stays in time: in a 2 s clip, 2.05
        // becomes 0.05. It also covers a step longer than the clip. A zero length never gets here,
        // since dividing by it gives no number.
        main_->position = std::fmod(main_->position, length);
        // A position just short of the end, such as 1.9999995 in a 2 s clip, passes through fmod
        // unchanged and would count as the end again next time.
        if (main_->position + kEndEpsilon >= length) main_->position = 0;
      } else {
        main_.reset();
      }
    }
  }
  for (Voice& v : oneShots_) v.position += step;
  std::erase_if(oneShots_, [](const Voice& v) { return v.position + kEndEpsilon >= v.clip->length(); });
}

void AudioSource::PlayClipAtPoint(const AudioClipRef& c, Vec3 position, float vol) {
  if (!c) return;
  GameObject* g = GameObject::Create("One shot audio");
  g->transform().setPosition(position);
  auto* s = g->AddComponent<AudioSource>();
  s->clip = c;
  s->spatialBlend = 1;
  s->volume = vol;
  s->Play();
  // The object's removal runs on scaled time, the sound on real time.
  const float scale = std::max(0.01f, Time::timeScale());
  // At time scale 0.5 a 4 s clip gets a delay of 2 scaled seconds, which last 4 real ones.
  Destroy(g, c.length() * scale);
}

void AudioSource::Awake() {
  if (AudioSystem* audio = AudioSystem::CurrentOrNull()) audio->AddSource(*this);
}

void AudioSource::OnEnable() {
  // Covers a source that found no audio system when it woke.
  if (!system_)
    if (AudioSystem* audio = AudioSystem::CurrentOrNull()) audio->AddSource(*this);
  if (system_) system_->EnableSource(*this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (system_) system_->DisableSource(*this);
}

void AudioSource::OnDestroy() {
  Stop();
  if (system_) system_->RemoveSource(*this);
  system_ = nullptr;
}

}  // namespace cape
