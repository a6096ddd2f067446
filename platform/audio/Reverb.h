#pragma once
// A small room for sound in streets: four feedback comb filters in parallel, then two all-pass
// filters in series (the classic Schroeder form), mixed in at `wet`. Delays are a few tens of
// milliseconds, so it reads as walls close by rather than a hall. Stereo: the right channel's
// delays are a little longer, so the echo spreads.
#include <array>
#include <vector>

namespace cape {

class Reverb {
public:
  explicit Reverb(int sampleRate = 44100, float wet = 0.16f, float feedback = 0.72f);
  // Processes one stereo frame in place.
  void Process(float& left, float& right);

private:
  struct Line {
    std::vector<float> buffer;
    std::size_t at = 0;
    float Tap() const { return buffer[at]; }
    void Push(float x) {
      buffer[at] = x;
      at = (at + 1) % buffer.size();
    }
  };
  float Channel(int side, float x);
  float wet_, feedback_;
  std::array<std::array<Line, 4>, 2> combs_;
  std::array<std::array<Line, 2>, 2> allpasses_;
  std::array<std::array<float, 4>, 2> damp_{};  // one-pole low-pass state in each comb
};

}  // namespace cape
