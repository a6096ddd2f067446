#pragma once
// The audible backend: OpenAL Soft. The library is loaded at run time (libopenal.so.1), so a
// machine without it, or without an output device, falls back to the silent backend instead
// of failing to start. One OpenAL source per playing voice, one buffer per clip in use.
//
// Sound is mixed relative to a listener at the origin: the audio system already computed each
// voice's gain (distance attenuation included) and its direction from the listener, so OpenAL
// only pans (no distance model of its own). Where the device has the effects extension, placed
// voices also feed a small street reverb (music and interface sounds, not placed, stay dry).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace cape {

class OpenAlBackend : public AudioBackend {
public:
  // The default output device; nothing when the library or a device is missing (the reason
  // in *why).
  static std::unique_ptr<OpenAlBackend> OpenDevice(std::string* why = nullptr);
  // A device that plays into memory, stereo 16-bit at `frequency`, rendered on request with
  // Render (needs the ALC_SOFT_loopback extension).
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int frequency, std::string* why = nullptr);
  ~OpenAlBackend() override;

  std::string_view name() const override { return "openal"; }
  void Mix(const MixFrame& frame) override;

  // Loopback devices only: mixes the next `frames` stereo frames into out[0 .. 2 x frames).
  bool Render(std::int16_t* out, int frames);
  // OpenAL sources and buffers alive now.
  std::size_t sourceCount() const;
  std::size_t bufferCount() const;
  // Whether placed voices feed the street reverb (the device has the effects extension).
  bool streetReverb() const;

  struct Impl;

private:
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace cape
