/*
 * Moves an unreadable store out of the way under a free, time-stamped name, and paints a timed
 * notice over the picture. The two steps share no state: the first hands back the new path, and
 * the second draws whatever text it is given. The move has to come before a new store is opened at
 * the old path, while the notice needs an engine that already has a render system.
 */
#include "platform/app/DamagedStore.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UiDrawList.h"
#include "platform/storage/PrefsStore.h"

namespace fs = std::filesystem;

namespace cape {

namespace {
constexpr int kNoticeOrder = 1000;  // above the game's UI, which paints at order 0
constexpr const char* kTitle = "Your saved progress could not be read";
}  // namespace

std::string KeepDamagedStore(const std::string& storeFile) {
  const fs::path file(storeFile);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = file.stem().string();  // "prefs"
  fs::path kept;
  std::error_code ec;
  // The first try carries no number and the second ends in "-2", so two stores kept within one
  // second get different names.
  for (int n = 1;; ++n) {
    kept = file.parent_path() / (stem + "-damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + file.extension().string());
    // A rename would replace a file already at the target. symlink_status doesn't follow links, so
    // even a dangling link counts as taken.
    if (!fs::exists(fs::symlink_status(kept, ec)) && !fs::exists(fs::symlink_status(kept.string() + "-wal", ec))) break;
    if (n > 1000) throw StoreError("preferences store " + storeFile + " is damaged, and no free name was found to keep it under");
  }
  // The log and index go first: were the store renamed alone, the next open would take a
  // log of the damaged file for the new store's.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = storeFile + suffix;
    if (!fs::exists(fs::symlink_status(side, ec))) continue;
    fs::rename(side, kept.string() + suffix, ec);
    if (ec) throw StoreError("preferences store " + storeFile + " is damaged and cannot be moved aside: " + side.string() + ": " + ec.message());
  }
  fs::rename(file, kept, ec);
  if (ec) throw StoreError("preferences store " + storeFile + " is damaged and cannot be moved aside: " + ec.message());
  return kept.string();
}

int ShowDamagedStoreNotice(Engine& engine, const std::string& detail) {
  RenderSystem* rs = engine.GetSystem<RenderSystem>();
  if (!rs) return -1;
  // The text is copied into the painter but the engine is held by reference, so the engine must
  // outlive the painter.
  return rs->AddOverlayPainter(kNoticeOrder, [&engine, detail](UiDrawList& list) {
    if (engine.time().unscaledTime > kDamagedNoticeSeconds) return;
    const float w = static_cast<float>(list.width()), h = static_cast<float>(list.height());
    const float title = std::max(14.0f, h * 0.04f), line = title * 0.55f;
    const Vec2 min{w * 0.06f, h * 0.06f}, max{w * 0.94f, h * 0.22f};
    list.AddRect(min, max, Color{0.08f, 0.08f, 0.1f, 0.9f});
    list.AddRect({min.x, max.y - 4}, max, Color{0.95f, 0.6f, 0.15f, 1});
    const Font* bold = Font::Get("", true);
    const Font* plain = Font::Get();
    if (!bold || !plain) return;
    auto centred = [&](const Font* f, const std::string& s, float px, float y, Color c) {
      // Text too wide to centre starts 8 px inside the box's left edge, so its beginning stays
      // readable.
      const float width = f->Measure(s, px);
      f->Draw(list, {std::max(min.x + 8, (w - width) * 0.5f), y}, px, c, s);
    };
    centred(bold, kTitle, title, h * 0.17f, Color{1, 1, 1, 1});
    centred(plain, detail, line, h * 0.11f, Color{0.88f, 0.88f, 0.88f, 1});
  });
}

}  // namespace cape
