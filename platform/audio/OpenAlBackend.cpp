#include "platform/audio/OpenAlBackend.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#if defined(__EMSCRIPTEN__)
// The browser build links Emscripten's OpenAL (on Web Audio). It has no loopback extension:
// its two entry point types and four names are spelled out here, and the extension check
// turns loopback devices down.
#define CAPE_HAVE_OPENAL 1
#define CAPE_OPENAL_LINKED 1
#include <AL/al.h>
#include <AL/alc.h>
using LPALCLOOPBACKOPENDEVICESOFT = ALCdevice* (*)(const ALCchar*);
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
constexpr ALCint ALC_FORMAT_CHANNELS_SOFT = 0x1990, ALC_FORMAT_TYPE_SOFT = 0x1991, ALC_STEREO_SOFT = 0x1501,
                 ALC_SHORT_SOFT = 0x1402;
#elif __has_include(<AL/al.h>) && __has_include(<AL/alc.h>) && __has_include(<AL/alext.h>) && __has_include(<dlfcn.h>)
#define CAPE_HAVE_OPENAL 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <dlfcn.h>
#define CAPE_HAVE_EFX 1
#else
#define CAPE_HAVE_OPENAL 0
#endif

namespace cape {

#if CAPE_HAVE_OPENAL

namespace {

// The entry points, looked up once per process in the shared library.
#define CAPE_AL_FUNCTIONS(X)                                                                     \
  X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext)                   \
  X(alcMakeContextCurrent) X(alcGetError) X(alcIsExtensionPresent) X(alcGetProcAddress)         \
  X(alGenSources) X(alDeleteSources) X(alGenBuffers) X(alDeleteBuffers) X(alBufferData)         \
  X(alSourcei) X(alSourcef) X(alSource3f) X(alSourcePlay) X(alSourcePause) X(alSourceStop)      \
  X(alGetSourcei) X(alListenerf) X(alListener3f) X(alListenerfv) X(alGetError) X(alDistanceModel)

struct Api {
#define CAPE_AL_POINTER(f) decltype(&::f) f = nullptr;
  CAPE_AL_FUNCTIONS(CAPE_AL_POINTER)
#undef CAPE_AL_POINTER
  // For the effects extension (street reverb); null where the library lacks them.
  void* (*alGetProcAddress)(const ALchar*) = nullptr;
  void (*alSource3i)(ALuint, ALenum, ALint, ALint, ALint) = nullptr;
  bool ok = false;
  std::string error;
};

#if !defined(CAPE_OPENAL_LINKED)
// ALSA's library reports every step of a failed device search on stderr ("ALSA lib conf.c:...
// Unknown PCM default") when there is no sound card; the one line that matters is ours.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The sound libraries' own logging stays off the terminal (a player's settings win): OpenAL
// Soft's through its log level, ALSA's through its error handler (the same library instance
// OpenAL Soft loads later).
void QuietSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsa);
    // Kept loaded: the handler must stay in place while OpenAL uses the library.
  }
}
#endif

const Api& Library() {
  static Api api;
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(CAPE_OPENAL_LINKED)
#define CAPE_AL_LINK(f) api.f = &::f;
    CAPE_AL_FUNCTIONS(CAPE_AL_LINK)
#undef CAPE_AL_LINK
    api.ok = true;
#else
    QuietSoundLibraries();
    void* lib = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) lib = dlopen("libopenal.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      api.error = "the OpenAL library (libopenal.so.1) is not installed";
      return;
    }
    // Kept loaded for the life of the process: contexts may outlive any one engine.
#define CAPE_AL_LOOKUP(f)                                                  \
  api.f = reinterpret_cast<decltype(&::f)>(dlsym(lib, #f));               \
  if (!api.f) {                                                            \
    api.error = "the OpenAL library lacks " #f;                            \
    return;                                                                \
  }
    CAPE_AL_FUNCTIONS(CAPE_AL_LOOKUP)
#undef CAPE_AL_LOOKUP
    api.alGetProcAddress = reinterpret_cast<void* (*)(const ALchar*)>(dlsym(lib, "alGetProcAddress"));
    api.alSource3i = reinterpret_cast<void (*)(ALuint, ALenum, ALint, ALint, ALint)>(dlsym(lib, "alSource3i"));
    api.ok = true;
#endif
  });
  return api;
}

}  // namespace

struct OpenAlBackend::Impl {
  const Api& al = Library();
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;  // loopback devices only

  struct Source {
    ALuint name = 0;
    std::uint64_t seek = 0;
    bool wet = false;  // sends to the street reverb
  };
  // The street reverb (the effects extension, where the device has it): one effect in one
  // slot, fed by every placed voice; music and interface sounds (not placed) stay dry.
  ALuint reverbEffect = 0, reverbSlot = 0;
  decltype(&::alDeleteSources) deleteEffects = nullptr, deleteSlots = nullptr;
  void (*slotInt)(ALuint, ALenum, ALint) = nullptr;
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint name = 0;
  };
  std::map<std::uint64_t, Source> sources;       // by voice id
  std::map<const AudioClip*, Buffer> buffers;

  ~Impl() {
    if (context) {
      al.alcMakeContextCurrent(context);
      for (auto& [id, s] : sources) {
        al.alSourceStop(s.name);
        al.alDeleteSources(1, &s.name);
      }
      for (auto& [clip, b] : buffers) al.alDeleteBuffers(1, &b.name);
#if defined(CAPE_HAVE_EFX)
      if (reverbSlot) {
        slotInt(reverbSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        deleteSlots(1, &reverbSlot);
      }
      if (reverbEffect) deleteEffects(1, &reverbEffect);
#endif
      al.alcMakeContextCurrent(nullptr);
      al.alcDestroyContext(context);
    }
    if (device) al.alcCloseDevice(device);
  }

  bool MakeContext(const ALCint* attributes, std::string* why) {
    context = al.alcCreateContext(device, attributes);
    if (!context || !al.alcMakeContextCurrent(context)) {
      if (why) *why = "the OpenAL context could not be made";
      return false;
    }
    // Attenuation is the audio system's: here only gain and direction count.
    al.alDistanceModel(AL_NONE);
    al.alListener3f(AL_POSITION, 0, 0, 0);
    const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};  // at, up
    al.alListenerfv(AL_ORIENTATION, orientation);
    al.alListenerf(AL_GAIN, 1);
    MakeReverb();
    return true;
  }

  // A short, bright reflection of walls close by (a street between buildings), in the spirit
  // of the recordings' software reverb: early echoes at 15 ms, a tail of under a second.
  void MakeReverb() {
#if defined(CAPE_HAVE_EFX)
    if (!al.alGetProcAddress || !al.alSource3i || !al.alcIsExtensionPresent(device, "ALC_EXT_EFX")) return;
    auto get = [&](const char* name) { return al.alGetProcAddress(name); };
    auto genEffects = reinterpret_cast<LPALGENEFFECTS>(get("alGenEffects"));
    auto effecti = reinterpret_cast<LPALEFFECTI>(get("alEffecti"));
    auto effectf = reinterpret_cast<LPALEFFECTF>(get("alEffectf"));
    auto genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(get("alGenAuxiliaryEffectSlots"));
    deleteEffects = reinterpret_cast<decltype(deleteEffects)>(get("alDeleteEffects"));
    deleteSlots = reinterpret_cast<decltype(deleteSlots)>(get("alDeleteAuxiliaryEffectSlots"));
    slotInt = reinterpret_cast<decltype(slotInt)>(get("alAuxiliaryEffectSloti"));
    if (!genEffects || !effecti || !effectf || !genSlots || !deleteEffects || !deleteSlots || !slotInt) return;
    al.alGetError();
    genEffects(1, &reverbEffect);
    effecti(reverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    if (al.alGetError() != AL_NO_ERROR) {
      if (reverbEffect) deleteEffects(1, &reverbEffect);
      reverbEffect = 0;
      return;
    }
    const std::pair<ALenum, ALfloat> settings[] = {
        {AL_REVERB_DENSITY, 1.0f},          {AL_REVERB_DIFFUSION, 0.75f},
        {AL_REVERB_GAIN, 0.3f},             {AL_REVERB_GAINHF, 0.75f},
        {AL_REVERB_DECAY_TIME, 0.85f},      {AL_REVERB_DECAY_HFRATIO, 0.7f},
        {AL_REVERB_REFLECTIONS_GAIN, 0.5f}, {AL_REVERB_REFLECTIONS_DELAY, 0.015f},
        {AL_REVERB_LATE_REVERB_GAIN, 0.6f}, {AL_REVERB_LATE_REVERB_DELAY, 0.025f},
    };
    for (auto [param, value] : settings) effectf(reverbEffect, param, value);
    genSlots(1, &reverbSlot);
    if (al.alGetError() != AL_NO_ERROR) reverbSlot = 0;
    if (reverbSlot) slotInt(reverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(reverbEffect));
    if (al.alGetError() != AL_NO_ERROR && reverbSlot) {
      deleteSlots(1, &reverbSlot);
      reverbSlot = 0;
    }
    if (!reverbSlot) {
      deleteEffects(1, &reverbEffect);
      reverbEffect = 0;
    }
#endif
  }

  // Placed voices send to the street reverb.
  void Send([[maybe_unused]] Source& src, [[maybe_unused]] const VoiceMix& v, [[maybe_unused]] bool fresh) {
#if defined(CAPE_HAVE_EFX)
    if (!reverbSlot) return;
    const bool wet = glm::length(v.pan) > 1e-4f;
    if (!fresh && wet == src.wet) return;
    al.alSource3i(src.name, AL_AUXILIARY_SEND_FILTER, wet ? static_cast<ALint>(reverbSlot) : AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    src.wet = wet;
#endif
  }

  ALuint BufferFor(const AudioClipRef& clip) {
    auto found = buffers.find(clip.get());
    if (found != buffers.end()) return found->second.name;
    ALuint b = 0;
    al.alGetError();
    al.alGenBuffers(1, &b);
    if (al.alGetError() != AL_NO_ERROR) return 0;
    al.alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                    static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->frequency);
    if (al.alGetError() != AL_NO_ERROR) {
      al.alDeleteBuffers(1, &b);
      return 0;
    }
    buffers[clip.get()] = Buffer{clip.asset, b};
    return b;
  }

  void Apply(ALuint s, const VoiceMix& v) {
    al.alSourcef(s, AL_GAIN, std::max(0.0f, v.gain));
    al.alSourcef(s, AL_PITCH, std::clamp(v.pitch, 0.01f, 8.0f));
    al.alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    // The engine's frame is left-handed (+Z forward); OpenAL's listener looks down -Z. A
    // partly placed voice points between straight ahead and its true direction.
    const float amount = glm::length(v.pan);
    if (amount < 1e-4f) {
      al.alSource3f(s, AL_POSITION, 0, 0, 0);
    } else {
      const Vec3 d = v.pan + Vec3(0, 0, 1) * (1 - std::min(1.0f, amount));
      al.alSource3f(s, AL_POSITION, d.x, d.y, -d.z);
    }
  }

  void Mix(const MixFrame& frame) {
    al.alcMakeContextCurrent(context);
    // 1. Voices that are gone stop, so that their buffers may go too.
    for (auto it = sources.begin(); it != sources.end();) {
      const bool kept = std::any_of(frame.voices.begin(), frame.voices.end(), [&](const VoiceMix& v) { return v.id == it->first; });
      if (kept) {
        ++it;
        continue;
      }
      al.alSourceStop(it->second.name);
      al.alDeleteSources(1, &it->second.name);
      it = sources.erase(it);
    }
    // 2. Buffers of clips nobody holds any more.
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        al.alDeleteBuffers(1, &it->second.name);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
    // 3. New voices start where the audio system says; existing ones follow its changes.
    for (const VoiceMix& v : frame.voices) {
      if (!v.clip) continue;
      const bool hold = frame.paused || v.paused;
      auto found = sources.find(v.id);
      if (found == sources.end()) {
        const ALuint buffer = BufferFor(v.clip);
        if (!buffer) continue;
        ALuint s = 0;
        al.alGetError();
        al.alGenSources(1, &s);
        if (al.alGetError() != AL_NO_ERROR) continue;  // out of voices: this one is not heard
        al.alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        al.alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        Apply(s, v);
        al.alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(v.position));
        Source& fresh = sources[v.id] = Source{s, v.seek};
        Send(fresh, v, true);
        if (!hold) al.alSourcePlay(s);
        continue;
      }
      Source& src = found->second;
      Apply(src.name, v);
      Send(src, v, false);
      if (src.seek != v.seek) {
        al.alSourcef(src.name, AL_SEC_OFFSET, static_cast<ALfloat>(v.position));
        src.seek = v.seek;
      }
      ALint state = 0;
      al.alGetSourcei(src.name, AL_SOURCE_STATE, &state);
      if (hold && state == AL_PLAYING) al.alSourcePause(src.name);
      // A voice that OpenAL already finished (its clock ran a little ahead) stays finished.
      else if (!hold && (state == AL_PAUSED || state == AL_INITIAL)) al.alSourcePlay(src.name);
    }
  }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string* why) {
  const Api& al = Library();
  if (!al.ok) {
    if (why) *why = al.error;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = al.alcOpenDevice(nullptr);
  if (!impl->device) {
    if (why) *why = "no OpenAL output device could be opened";
    return nullptr;
  }
  if (!impl->MakeContext(nullptr, why)) return nullptr;
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int frequency, std::string* why) {
  const Api& al = Library();
  if (!al.ok) {
    if (why) *why = al.error;
    return nullptr;
  }
  if (!al.alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    if (why) *why = "the OpenAL library has no loopback devices";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(al.alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(al.alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !render) {
    if (why) *why = "the OpenAL library has no loopback devices";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = open(nullptr);
  if (!impl->device) {
    if (why) *why = "no OpenAL loopback device could be opened";
    return nullptr;
  }
  impl->render = render;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, frequency, 0};
  if (!impl->MakeContext(attributes, why)) return nullptr;
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

void OpenAlBackend::Mix(const MixFrame& frame) { impl_->Mix(frame); }

bool OpenAlBackend::Render(std::int16_t* out, int frames) {
  if (!impl_->render || frames <= 0) return false;
  impl_->al.alcMakeContextCurrent(impl_->context);
  impl_->render(impl_->device, out, frames);
  return true;
}

std::size_t OpenAlBackend::sourceCount() const { return impl_->sources.size(); }
std::size_t OpenAlBackend::bufferCount() const { return impl_->buffers.size(); }
bool OpenAlBackend::streetReverb() const { return impl_->reverbSlot != 0; }

#else  // no OpenAL headers at build time: the silent backend is the only one

struct OpenAlBackend::Impl {};
OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;
std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string* why) {
  if (why) *why = "this build has no OpenAL";
  return nullptr;
}
std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int, std::string* why) { return OpenDevice(why); }
void OpenAlBackend::Mix(const MixFrame&) {}
bool OpenAlBackend::Render(std::int16_t*, int) { return false; }
std::size_t OpenAlBackend::sourceCount() const { return 0; }
std::size_t OpenAlBackend::bufferCount() const { return 0; }
bool OpenAlBackend::streetReverb() const { return false; }

#endif

}  // namespace cape
