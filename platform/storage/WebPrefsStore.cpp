// The saved values in the browser: the same PrefsStore, kept as a small JSON file
// "prefs.json" (WebPrefsFile.h) on the IndexedDB-backed file system that the page mounts at
// /save before the game starts (platform/app/web/pre.js). A write goes to the file through a
// temporary and a rename, then the page copies the file system to IndexedDB at once, so a tab
// closed right after a write keeps it. A write that cannot reach the file stays pending and goes
// with the next write or Flush, as on the desktop.
//
// A file that is not a JSON object of keys is reported (file and place) and never rewritten: the
// store refuses to open.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/math/Saturating.h"
#include "platform/storage/PrefsStore.h"
#include "platform/storage/WebPrefsFile.h"

namespace fs = std::filesystem;

namespace cape {
namespace {

constexpr const char* kFileName = "prefs.json";

// Copies the file system to IndexedDB (queued behind a copy already running).
EM_JS(void, cape_flush_saved_values, (), {
  if (Module.capeFlushSaves) Module.capeFlushSaves();
});

// The file's text; empty when there is no file yet. False when it exists and cannot be read.
bool ReadText(const std::string& path, std::string& text) {
  text.clear();
  std::error_code ec;
  if (!fs::exists(path, ec)) return !ec;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

// No SQLite in the browser: the handles stay empty.
void PrefsStore::DbCloser::operator()(sqlite3*) const {}
void PrefsStore::StmtFinalizer::operator()(sqlite3_stmt*) const {}

std::string PrefsStore::DefaultDirectory() { return "/save"; }

void PrefsStore::Fail(const std::string& what, StoreError::Kind kind) const {
  throw StoreError("preferences store " + path_ + ": " + what, kind);
}

PrefsStore::PrefsStore(const std::string& directory) {
  if (directory.empty()) throw StoreError("preferences store: no directory given");
  path_ = (fs::path(directory) / kFileName).string();
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) Fail("cannot create the directory " + directory + ": " + ec.message());
  std::string text;
  if (!ReadText(path_, text)) Fail("cannot be read");
  if (text.empty() && !fs::exists(path_, ec)) return;  // a new store: the file appears with the first write
  WebPrefsContents contents = ReadWebPrefsFile(text, path_);
  stored_ = std::move(contents.values);
  warnings_ = std::move(contents.warnings);
}

PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::Get(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  auto it = stored_.find(key);
  return it == stored_.end() ? 0 : it->second;
}

void PrefsStore::Set(const std::string& key, int32_t value) {
  pending_[key] = value;
  Flush();
}

// One tab writes the browser's file system: the sum is taken here and stored like a Set.
void PrefsStore::Add(const std::string& key, int64_t delta) {
  pending_[key] = SaturatingAdd(Get(key), delta);
  Flush();
}

std::map<std::string, int32_t> PrefsStore::pending() const { return pending_; }

void PrefsStore::Flush() {
  if (pending_.empty()) return;
  // Read again, so that values the game does not own stay as they are.
  std::string text;
  if (!ReadText(path_, text)) Fail("cannot be read");
  const std::string updated = UpdateWebPrefsFile(text, pending_, path_);
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << updated;
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      Fail("cannot write " + tmp);
    }
  }
  std::error_code ec;
  fs::rename(tmp, path_, ec);
  if (ec) Fail("cannot replace the file: " + ec.message());
  for (auto& [k, v] : pending_) stored_[k] = v;
  pending_.clear();
  cape_flush_saved_values();
}

// Nothing else writes the browser's file system.
void PrefsStore::SetBusyTimeout(int) {}

std::map<std::string, int32_t> PrefsStore::All() const {
  std::map<std::string, int32_t> all = stored_;
  for (const auto& [key, value] : pending_) all[key] = value;
  return all;
}

std::map<std::string, int32_t> PrefsStore::Stored() const { return stored_; }

const std::string& PrefsStore::path() const { return path_; }

}  // namespace cape

#endif  // __EMSCRIPTEN__
