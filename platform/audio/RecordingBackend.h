#pragma once
// A backend that mixes what would be heard into memory instead of a device (stereo, 44100 Hz,
// with the street reverb) and writes it as a WAV file: recordings of headless runs. Chosen by
// the environment variable CAPE_AUDIO=record:<file.wav>; the file is written when the backend
// is destroyed (the engine's end) or on Save().
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/Reverb.h"

namespace cape {

class RecordingBackend : public AudioBackend {
public:
  explicit RecordingBackend(std::string path);
  ~RecordingBackend() override;
  std::string_view name() const override { return "recording"; }
  void Mix(const MixFrame& frame) override;
  // Mixes `seconds` of `frame` (Mix takes the frame time from the engine).
  void MixFor(const MixFrame& frame, double seconds);
  // Writes the file now; throws std::runtime_error when it cannot.
  void Save() const;
  const std::vector<float>& samples() const { return mixed_; }  // interleaved left, right

private:
  std::string path_;
  std::vector<float> mixed_;
  Reverb reverb_;
};

}  // namespace cape
