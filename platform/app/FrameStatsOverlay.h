#pragma once
// The on-screen frame statistics of the desktop window (F3): frames per second, the frame time
// in milliseconds, and the draw calls and triangles of the last drawn frame, in a small box at
// the top centre, drawn over everything else.
#include <string>
#include <vector>

#include "platform/render/RenderPlan.h"

namespace cape {

class RenderSystem;

class FrameStatsOverlay {
public:
  ~FrameStatsOverlay();
  // Shows or hides the box on `rs`'s frames.
  void Toggle(RenderSystem& rs);
  void Hide();
  bool shown() const { return painter_ != 0; }

  // One frame took `seconds` (real time) and drew `stats`. The figures shown are averages over
  // the last half second, so they can be read.
  void Record(float seconds, const RenderStats& stats);
  // The lines as shown, e.g. "60 fps", "16.7 ms", "42 draw calls", "12.3k triangles".
  std::vector<std::string> Lines() const;

private:
  static constexpr float kWindow = 0.5f;  // seconds averaged
  RenderSystem* rs_ = nullptr;
  int painter_ = 0;
  float sum_ = 0;
  int frames_ = 0;
  float fps_ = 0, ms_ = 0;
  bool windowDone_ = false;  // a whole half second has been averaged
  RenderStats stats_;
};

}  // namespace cape
