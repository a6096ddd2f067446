/*
 * Runs the audio side of an engine frame. FrameBegin advances the voices of the enabled sources by
 * unscaled time, and FrameEnd turns the resulting state into a MixFrame for the backend, skipping
 * that work when the backend is not audible. Both first call ChooseBackend, which picks a
 * recording, silent or device backend and picks again only after SetHeadless has been called.
 * Sources and listeners register themselves as raw pointers and hold a pointer back to the system,
 * so either side has to clear the link when it goes.
 */
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingBackend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <typeindex>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/Wav.h"
#include "platform/core/Transform.h"

namespace cape {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(50, typeid(AudioSystem), [] { return std::make_unique<AudioSystem>(); });
  return true;
}();

std::atomic<bool> gHeadless{true};
std::atomic<int> gHeadlessGeneration{0};

class SilentBackend : public AudioBackend {
public:
  std::string_view name() const override { return "silent"; }
  bool audible() const override { return false; }
  void Mix(const MixFrame&) override {}
};

// CAPE_AUDIO=record:<file.wav>: mix into that file instead of a device (headless too).
std::string RecordingPath() {
  const char* v = std::getenv("CAPE_AUDIO");
  if (!v || std::strncmp(v, "record:", 7) != 0) return "";
  return v + 7;
}

bool SilentByEnvironment() {
  const char* v = std::getenv("CAPE_AUDIO");
  return v && std::strcmp(v, "silent") == 0;
}

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() { return std::make_unique<SilentBackend>(); }

AudioSystem::AudioSystem() = default;

// Components can outlive the system. With system_ null, their destructors and callbacks skip
// unregistering instead of calling into a destroyed object.
AudioSystem::~AudioSystem() {
  for (AudioSource* s : all_) {
    s->system_ = nullptr;
    s->inAll_ = s->inEnabled_ = false;
  }
  for (AudioSource* s : enabled_) {
    s->system_ = nullptr;
    s->inAll_ = s->inEnabled_ = false;
  }
  for (AudioListener* l : listeners_) l->system_ = nullptr;
}

AudioSystem* AudioSystem::CurrentOrNull() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<AudioSystem>() : nullptr;
}

AudioSystem& AudioSystem::Current() {
  AudioSystem* a = CurrentOrNull();
  if (!a) throw std::logic_error("the engine has no audio system");
  return *a;
}

void AudioSystem::SetHeadless(bool headless) {
  // The flag is set before the generation is raised, so a ChooseBackend that sees the new
  // generation also sees the new flag.
  gHeadless = headless;
  ++gHeadlessGeneration;
}

bool AudioSystem::headless() { return gHeadless; }

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
  // Null means silent, so backend_ is set whenever pinned_ is true; ChooseBackend relies on that
  // when it returns early.
  backend_ = backend ? std::move(backend) : MakeSilentBackend();
  pinned_ = true;
}

AudioBackend& AudioSystem::backend() {
  ChooseBackend();
  return *backend_;
}

void AudioSystem::ChooseBackend() {
  if (pinned_) return;
  const int generation = gHeadlessGeneration;
  // Keeps the environment lookup and the opening of a device out of ordinary frames. A failed
  // device is not retried each frame either: the silent backend stays until the next SetHeadless
  // call.
  if (backend_ && chosenGeneration_ == generation) return;
  const bool wasAudible = backend_ && backend_->audible();
  chosenGeneration_ = generation;
  if (const std::string path = RecordingPath(); !path.empty()) {
    if (!backend_ || backend_->name() != "recording") backend_ = std::make_unique<RecordingBackend>(path);
    return;
  }
  if (gHeadless || SilentByEnvironment()) {
    if (!backend_ || wasAudible) backend_ = MakeSilentBackend();
    return;
  }
  // An audible backend already in place is kept, so calling SetHeadless(false) twice does not
  // reopen the device.
  if (wasAudible) return;
  std::string why;
  std::unique_ptr<AudioBackend> device = OpenAlBackend::OpenDevice(&why);
  if (device) {
    backend_ = std::move(device);
    return;
  }
  backend_ = MakeSilentBackend();
  Log::Warning("audio: no output device (" + why + "): sound is silent");
}

// ---- Registration --------------------------------------------------------------------------

void AudioSystem::AddSource(AudioSource& s) {
  if (s.inAll_) return;
  s.system_ = this;
  s.inAll_ = true;
  s.allSlot_ = all_.size();
  all_.push_back(&s);
}

void AudioSystem::RemoveSource(AudioSource& s) {
  // Must come before the early return and the removal below, or enabled_ could keep a pointer to a
  // source that is going away.
  DisableSource(s);
  if (!s.inAll_) return;
  s.inAll_ = false;
  // Removal in constant time: the last source moves into the freed slot and its stored index is
  // updated. Removing slot 0 of [A, B, C] leaves [C, B], so order is not kept. When the source is
  // itself the last, the two assignments change nothing.
  AudioSource* last = all_.back();
  all_[s.allSlot_] = last;
  last->allSlot_ = s.allSlot_;
  all_.pop_back();
}

void AudioSystem::EnableSource(AudioSource& s) {
  if (s.inEnabled_) return;
  s.system_ = this;
  s.inEnabled_ = true;
  s.enabledSlot_ = enabled_.size();
  enabled_.push_back(&s);
}

void AudioSystem::DisableSource(AudioSource& s) {
  if (!s.inEnabled_) return;
  s.inEnabled_ = false;
  AudioSource* last = enabled_.back();
  enabled_[s.enabledSlot_] = last;
  last->enabledSlot_ = s.enabledSlot_;
  enabled_.pop_back();
}

void AudioSystem::AddListener(AudioListener& l) {
  // Order matters here, unlike for sources: the front entry is the one that positions sound.
  // Adding a listener twice keeps its place.
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
  l.system_ = this;
}

void AudioSystem::RemoveListener(AudioListener& l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &l), listeners_.end());
}

// ---- Clips ---------------------------------------------------------------------------------

AudioClipRef AudioSystem::LoadFile(const std::string& path, const std::string& name) {
  auto found = files_.find(path);
  if (found != files_.end()) return found->second;
  // If reading throws, nothing is stored and a later call tries again. A stored clip keeps the
  // name of its first caller and is not read again if the file changes.
  AudioClip clip = ReadWavFile(path);
  clip.name = name;
  AudioClipRef ref = AudioClipRef::Make(std::move(clip));
  files_.emplace(path, ref);
  return ref;
}

// ---- The frame -----------------------------------------------------------------------------

void AudioSystem::FrameBegin() {
  ChooseBackend();
  if (paused) return;
  const double dt = Engine::Current().time().unscaledDeltaTime;
  if (dt <= 0) return;
  for (AudioSource* s : enabled_) s->Advance(dt);
}

void AudioSystem::FrameEnd() {
  ChooseBackend();
  if (backend_->audible()) backend_->Mix(BuildMix());
}

MixFrame AudioSystem::BuildMix() const {
  MixFrame frame;
  frame.paused = paused;
  Vec3 ears(0);
  Quat facing(1, 0, 0, 0);
  if (AudioListener* l = listener()) {
    ears = l->transform().position();
    facing = l->transform().rotation();
  }
  const Quat toListener = glm::inverse(facing);
  const float master = std::clamp(volume, 0.0f, 1.0f);
  for (const AudioSource* s : enabled_) {
    // Paused and muted sources stay in the mix, because a backend stops any voice that is missing
    // from the frame.
    if (!s->main_ && s->oneShots_.empty()) continue;
    const float blend = std::clamp(s->spatialBlend.value, 0.0f, 1.0f);
    Vec3 pan(0);
    float attenuation = 1;
    if (blend > 0) {
      const Vec3 offset = toListener * (s->transform().position() - ears);
      const float distance = glm::length(offset);
      // Keeps the division below defined when minDistance is 0.
      const float nearest = std::max(s->minDistance.value, 1e-3f);
      // Inverse-distance roll-off: full volume inside minDistance, fixed beyond maxDistance.
      attenuation = nearest / std::clamp(distance, nearest, std::max(nearest, s->maxDistance.value));
      // At the listener's own position there is no direction to normalise, so the sound stays
      // centred.
      if (distance > 1e-4f) pan = offset / distance * blend;
    }
    const float group = std::clamp(s->music ? musicVolume : effectsVolume, 0.0f, 1.0f);
    // The blend mixes the unplaced level, 1, with the attenuated one. With minDistance 1, a
    // distance of 4 and blend 0.5, attenuation is 0.25 and the factor is 0.5 + 0.5 x 0.25 = 0.625.
    const float base = s->mute ? 0.0f : std::clamp(s->volume.value, 0.0f, 1.0f) * master * group * ((1 - blend) + blend * attenuation);
    const bool still = s->paused_ || !(s->pitch > 0);
    auto add = [&](const AudioSource::Voice& v, bool loop) {
      VoiceMix m;
      m.id = v.id;
      m.seek = v.seek;
      m.clip = v.clip;
      m.position = v.position;
      m.loop = loop;
      m.paused = still;
      // A held voice may have a pitch of 0 or below, which backends are not to be given, so it
      // reports 1 along with the paused flag.
      m.pitch = still ? 1.0f : s->pitch;
      // A negative scale counts as 0, but there is no upper limit: a scale of 2 can push the gain
      // above 1.
      m.gain = base * std::max(0.0f, v.volumeScale);
      m.pan = pan;
      frame.voices.push_back(m);
    };
    if (s->main_) add(*s->main_, s->loop);
    // One-shots end after one pass even on a looping source.
    for (const AudioSource::Voice& v : s->oneShots_) add(v, false);
  }
  return frame;
}

}  // namespace cape
