/*
 * Makes the last attempts to flush pending saved values when a run ends, and tells the player when
 * they fail. Store does the work, and HoldWindow repeats it while a closing window asks to stay
 * open. The first failure sets said_, which is not reset: from then on there is no second report,
 * and later attempts do not wait for the lock. painter_ is -1 while no notice is registered.
 */
#include "platform/app/QuitSave.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UiDrawList.h"
#include "platform/storage/SavedValues.h"

namespace cape {

namespace {
// Above the game's UI, which paints at order 0.
constexpr int kNoticeOrder = 1000;
constexpr const char* kTitle = "Your progress could not be saved";
}  // namespace

QuitSave::QuitSave(Engine& engine) : engine_(engine) {}

QuitSave::~QuitSave() { Hide(); }

bool QuitSave::Store() {
  SavedValues* saved = engine_.GetSystem<SavedValues>();
  if (!saved) return true;
  std::string why;
  if (saved->Flush(said_ ? 0 : kLockWaitMs, &why)) {
    // Hide resets painter_, so this line is logged once, and only if a notice was registered.
    if (said_ && painter_ >= 0) engine_.log().Write(LogLevel::Info, "saved values stored after all");
    Hide();
    return true;
  }
  if (!said_) {
    said_ = true;
    std::string keys;
    for (const auto& [key, value] : saved->pending()) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
    engine_.log().Write(LogLevel::Error, "saved values not stored at quit: " + keys + ": " + why);
    // The store's message ends in SQLite's own words ("database is locked").
    const std::size_t cut = why.rfind(": ");
    // With two values pending and a reason ending in ": database is locked", the notice reads "2
    // saved values were not stored: database is locked".
    const std::size_t count = saved->pending().size();
    Show(std::to_string(count) + (count == 1 ? " saved value was" : " saved values were") +
         " not stored: " + (cut == std::string::npos ? why : why.substr(cut + 2)));
  }
  return false;
}

bool QuitSave::HoldWindow() {
  if (Store()) return false;
  const auto now = std::chrono::steady_clock::now();
  // The clock starts after the first failed Store returns, so that attempt's lock wait does not
  // use up the hold time.
  if (!holdStart_) holdStart_ = now;
  return std::chrono::duration<double>(now - *holdStart_).count() < kHoldSeconds;
}

void QuitSave::Show(const std::string& text) {
  text_ = text;
  RenderSystem* rs = engine_.GetSystem<RenderSystem>();
  if (!rs) return;
  painter_ = rs->AddOverlayPainter(kNoticeOrder, [text = text_](UiDrawList& list) {
    const float w = static_cast<float>(list.width()), h = static_cast<float>(list.height());
    const float title = std::max(14.0f, h * 0.045f), detail = title * 0.6f;
    const Vec2 min{w * 0.1f, h * 0.38f}, max{w * 0.9f, h * 0.62f};
    list.AddRect(min, max, Color{0.08f, 0.08f, 0.1f, 0.88f});
    list.AddRect({min.x, max.y - 4}, max, Color{0.9f, 0.3f, 0.2f, 1});
    const Font* font = Font::Get("", true);
    const Font* plain = Font::Get();
    if (!font || !plain) return;
    auto centred = [&](const Font* f, const std::string& s, float px, float y, Color c) {
      // Text too wide to centre starts 8 units inside the panel's left edge instead of running
      // past it.
      const float width = f->Measure(s, px);
      f->Draw(list, {std::max(min.x + 8, (w - width) * 0.5f), y}, px, c, s);
    };
    centred(font, kTitle, title, h * 0.53f, Color{1, 1, 1, 1});
    centred(plain, text, detail, h * 0.45f, Color{0.85f, 0.85f, 0.85f, 1});
  });
}

void QuitSave::Hide() {
  if (painter_ < 0) return;
  if (RenderSystem* rs = engine_.GetSystem<RenderSystem>()) rs->RemoveOverlayPainter(painter_);
  painter_ = -1;
}

}  // namespace cape
