/*
 * Averages frame times over short windows and paints them as a text box through a callback
 * registered with the RenderSystem. Record updates the figures whether or not the box is shown,
 * and the callback turns them into text with Lines at each paint. A non-zero painter_ marks the
 * box as shown.
 */
#include "platform/app/FrameStatsOverlay.h"

#include <cstdio>

#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UiDrawList.h"

namespace cape {

namespace {
constexpr int kOverlayOrder = 1000000;  // above every canvas
constexpr float kTextSize = 16, kPad = 6;

// The unit is chosen before rounding: 9999 stays "9999", 12345 gives "12.3k" and 2500000 gives
// "2.50M".
std::string Count(double n) {
  char buf[32];
  if (n >= 1e6) std::snprintf(buf, sizeof buf, "%.2fM", n / 1e6);
  else if (n >= 1e4) std::snprintf(buf, sizeof buf, "%.1fk", n / 1e3);
  else std::snprintf(buf, sizeof buf, "%.0f", n);
  return buf;
}
}  // namespace

// The registered callback captures this, so it must be removed before the object goes; if the box
// is shown, the RenderSystem must still be alive here.
FrameStatsOverlay::~FrameStatsOverlay() { Hide(); }

void FrameStatsOverlay::Hide() {
  if (rs_ && painter_) rs_->RemoveOverlayPainter(painter_);
  painter_ = 0;
  rs_ = nullptr;
}

void FrameStatsOverlay::Toggle(RenderSystem& rs) {
  if (shown()) {
    Hide();
    return;
  }
  rs_ = &rs;
  painter_ = rs.AddOverlayPainter(kOverlayOrder, [this](UiDrawList& list) {
    const Font* font = Font::Get("Mono");
    if (!font) return;
    const std::vector<std::string> lines = Lines();
    float width = 0;
    for (const std::string& l : lines) width = std::max(width, font->Measure(l, kTextSize));
    const float line = font->LineHeight(kTextSize);
    // Top centre: the corners hold the HUD's bars, buttons and counters.
    const float top = static_cast<float>(list.height());
    const float left = (static_cast<float>(list.width()) - width) / 2 - kPad;
    // y grows upwards: the box hangs from the top edge and each further line is drawn at a smaller
    // y.
    list.AddRect({left, top - line * lines.size() - 2 * kPad}, {left + width + 2 * kPad, top}, Color{0, 0, 0, 0.6f});
    float y = top - kPad - font->Ascent(kTextSize);
    for (const std::string& l : lines) {
      font->Draw(list, {left + kPad, y}, kTextSize, Color{1, 1, 1, 1}, l);
      y -= line;
    }
  });
}

void FrameStatsOverlay::Record(float seconds, const RenderStats& stats) {
  stats_ = stats;
  sum_ += seconds;
  ++frames_;
  // Until the first half second is over, the frames so far.
  if (sum_ >= kWindow - 1e-4f || !windowDone_) {
    // Thirty frames of 1/60 s sum to about 0.5, giving 16.7 ms and 60 fps; the 1e-4 slack keeps
    // float rounding from asking for one more frame.
    ms_ = sum_ / static_cast<float>(frames_) * 1000.0f;
    fps_ = sum_ > 0 ? static_cast<float>(frames_) / sum_ : 0;
  }
  if (sum_ >= kWindow - 1e-4f) {
    windowDone_ = true;
    sum_ = 0;
    frames_ = 0;
  }
}

std::vector<std::string> FrameStatsOverlay::Lines() const {
  char fps[32], ms[32];
  std::snprintf(fps, sizeof fps, "%.0f fps", fps_);
  std::snprintf(ms, sizeof ms, "%.1f ms", ms_);
  return {fps, ms, std::to_string(stats_.drawCalls) + " draw calls", Count(static_cast<double>(stats_.triangles)) + " triangles"};
}

}  // namespace cape
