/*
 * Adds echoes to a stereo signal frame by frame. Process feeds the average of both inputs to each
 * side's filter chain and adds the scaled result to the dry signal. The delay lines keep state
 * between calls, so frames must come in order.
 */
#include "platform/audio/Reverb.h"

#include <cmath>

namespace cape {

Reverb::Reverb(int sampleRate, float wet, float feedback) : wet_(wet), feedback_(feedback) {
  const float combMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
  const float allMs[2] = {5.0f, 1.7f};
  for (int side = 0; side < 2; ++side) {
    // At 44100 Hz the first comb holds 1310 samples on the left and 1358 on the right.
    const float spread = side ? 1.037f : 1.0f;
    for (int i = 0; i < 4; ++i)
      combs_[side][i].buffer.assign(static_cast<std::size_t>(std::lround(combMs[i] * spread * sampleRate / 1000.0f)), 0.0f);
    for (int i = 0; i < 2; ++i)
      allpasses_[side][i].buffer.assign(static_cast<std::size_t>(std::lround(allMs[i] * spread * sampleRate / 1000.0f)), 0.0f);
  }
}

float Reverb::Channel(int side, float x) {
  float sum = 0;
  for (int i = 0; i < 4; ++i) {
    Line& c = combs_[side][i];
    // Read before Push overwrites this slot, so the delay is the full buffer length.
    const float y = c.Tap();
    // High frequencies die sooner in the feedback, as they do off real walls.
    float& d = damp_[side][i];
    d += 0.45f * (y - d);
    c.Push(x + d * feedback_);
    sum += y;
  }
  float y = sum * 0.25f;
  for (Line& a : allpasses_[side]) {
    const float delayed = a.Tap();
    const float in = y + 0.5f * delayed;
    a.Push(in);
    y = delayed - 0.5f * in;
  }
  return y;
}

void Reverb::Process(float& left, float& right) {
  const float mono = 0.5f * (left + right);
  const float l = Channel(0, mono), r = Channel(1, mono);
  left += wet_ * l;
  right += wet_ * r;
}

}  // namespace cape
