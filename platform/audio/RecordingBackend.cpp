/*
 * Mixes voices in software into one growing float buffer and turns it into a 16-bit stereo WAV on
 * saving. Each call appends a stretch of silence, adds the voices to it and runs the reverb over
 * it. Voice positions come from the frame, but the reverb's echoes carry over, so calls must
 * follow playback order.
 */
#include "platform/audio/RecordingBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Wav.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cape {

namespace {
constexpr int kRate = 44100;
}

RecordingBackend::RecordingBackend(std::string path) : path_(std::move(path)), reverb_(kRate) {}

RecordingBackend::~RecordingBackend() {
  // An exception leaving a destructor would end the process, so a failed write is only logged.
  try {
    Save();
  } catch (const std::exception& e) {
    Log::Error(std::string("audio: ") + e.what());
  }
}

void RecordingBackend::Mix(const MixFrame& frame) {
  Engine* e = Engine::CurrentOrNull();
  MixFor(frame, e ? e->time().unscaledDeltaTime : 0.0);
}

void RecordingBackend::MixFor(const MixFrame& frame, double seconds) {
  const std::size_t frames = static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kRate));
  if (!frames) return;
  const std::size_t base = mixed_.size();
  mixed_.resize(base + 2 * frames, 0.0f);
  float* out = mixed_.data() + base;
  // A paused frame still appends its length, so the recording keeps time and the echoes ring out.
  if (!frame.paused)
    for (const VoiceMix& v : frame.voices) {
      if (v.paused || !v.clip || v.gain <= 0) continue;
      const AudioClip& c = *v.clip;
      const std::size_t n = c.frames();
      if (!n || c.frequency <= 0) continue;
      // Equal-power panning from the side the sound comes from.
      const float side = std::clamp(v.pan.x, -1.0f, 1.0f);
      // Maps -1..1 to 0..pi/2. At the centre both factors are 0.7071 x 1.4142, or 1; hard right
      // gives 0 and 1.4142.
      const float angle = (side + 1) * 0.25f * 3.14159265f;
      const float gl = v.gain * std::cos(angle) * 1.41421356f, gr = v.gain * std::sin(angle) * 1.41421356f;
      // Clip frames per output frame: a 22050 Hz clip at pitch 1 advances by 0.5.
      const double step = v.pitch * c.frequency / kRate;
      double at = v.position * c.frequency;
      for (std::size_t i = 0; i < frames; ++i, at += step) {
        double p = at;
        if (v.loop) p = std::fmod(p, static_cast<double>(n));
        if (p < 0 || p >= static_cast<double>(n)) break;
        // The last frame blends into the first in a loop, and into itself otherwise.
        const std::size_t i0 = static_cast<std::size_t>(p), i1 = v.loop ? (i0 + 1) % n : std::min(i0 + 1, n - 1);
        const float f = static_cast<float>(p - static_cast<double>(i0));
        auto sample = [&](std::size_t k, int ch) { return c.samples[k * static_cast<std::size_t>(c.channels) + static_cast<std::size_t>(ch)] / 32768.0f; };
        const int rc = c.channels > 1 ? 1 : 0;
        const float l = sample(i0, 0) + (sample(i1, 0) - sample(i0, 0)) * f;
        const float r = sample(i0, rc) + (sample(i1, rc) - sample(i0, rc)) * f;
        out[2 * i] += l * (c.channels > 1 ? v.gain : gl);
        out[2 * i + 1] += r * (c.channels > 1 ? v.gain : gr);
      }
    }
  for (std::size_t i = 0; i < frames; ++i) reverb_.Process(out[2 * i], out[2 * i + 1]);
}

void RecordingBackend::Save() const {
  if (path_.empty()) return;
  AudioClip clip;
  clip.name = path_;
  clip.frequency = kRate;
  clip.channels = 2;
  clip.samples.resize(mixed_.size());
  // A soft limit instead of clipping where many sounds pile up.
  for (std::size_t i = 0; i < mixed_.size(); ++i)
    clip.samples[i] = static_cast<std::int16_t>(std::lround(std::tanh(mixed_[i] * 0.8f) * 32000.0f));
  WriteWavFile(path_, clip);
}

}  // namespace cape
