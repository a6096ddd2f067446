#pragma once
// Audio clips: immutable 16-bit PCM sample data, shared by every source that plays them.
//
// In data a clip reference is a string:
//   "synth:click"        a clip made by the built-in synthesiser (see Synth.h for the names)
//   "audio/door.wav"     a 16-bit PCM WAV file, relative to the assets folder
//   null                 no clip
// Both kinds are checked when the data is read: an unknown synthesiser name, a missing file or
// a malformed WAV file is a DataError (the WAV file's own errors name that file).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Codecs.h"

namespace cape {

struct AudioClip {
  std::string name;                   // the data form ("synth:click", "audio/door.wav"); may be empty
  int frequency = 44100;              // sample frames per second
  int channels = 1;                   // 1 (mono, can be positioned) or 2 (stereo, never positioned)
  std::vector<std::int16_t> samples;  // interleaved when stereo

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  // Seconds at pitch 1.
  double length() const { return frequency > 0 ? static_cast<double>(frames()) / frequency : 0.0; }
  bool operator==(const AudioClip&) const = default;
};

// A shared, read-only handle to a clip; empty means "no clip".
struct AudioClipRef {
  std::shared_ptr<const AudioClip> asset;

  AudioClipRef() = default;
  explicit AudioClipRef(std::shared_ptr<const AudioClip> a) : asset(std::move(a)) {}
  // Wraps a clip made in code.
  static AudioClipRef Make(AudioClip clip) { return AudioClipRef(std::make_shared<const AudioClip>(std::move(clip))); }

  explicit operator bool() const { return static_cast<bool>(asset); }
  const AudioClip* get() const { return asset.get(); }
  const AudioClip* operator->() const { return asset.get(); }
  const AudioClip& operator*() const { return *asset; }
  bool operator==(const AudioClipRef& o) const { return asset == o.asset; }
  // Seconds at pitch 1; 0 for no clip.
  float length() const { return asset ? static_cast<float>(asset->length()) : 0.0f; }
};

// Resolves a clip reference in its data form; failures go through ctx (file and place of the
// reference), except the errors inside a WAV file, which name that file.
AudioClipRef LoadAudioClip(const std::string& reference, ReadContext& ctx);
// The same from code, outside any data file: throws DataError naming `reference`.
AudioClipRef FindAudioClip(const std::string& reference);

template <> struct FieldCodec<AudioClipRef> {
  static void Read(const Json& j, AudioClipRef& v, ReadContext& ctx);
  static Json Write(const AudioClipRef& v) {
    return v.asset && !v.asset->name.empty() ? Json(v.asset->name) : Json(nullptr);
  }
};

// A clip as a constant argument of a call bound in data: its data form, checked when read.
template <> struct ArgTraits<AudioClipRef> {
  static ArgParser Parser();
  static AudioClipRef From(const ArgValue& v);
};

}  // namespace cape
