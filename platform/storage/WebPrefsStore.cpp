// The saved values in the browser: the same PrefsStore, kept as a small JSON file
// "prefs.json" on the IndexedDB-backed file system that the page mounts at /save before the
// game starts (platform/app/web/pre.js). Every Set rewrites the file through a temporary and a
// rename, then asks the page to copy the file system to IndexedDB at once, so a tab closed right
// after a write keeps it.
//
// A file that is not JSON, not an object of keys, or holds a value that is not a 32-bit integer
// is reported (file and place, WebPrefsFile.h) and never rewritten: the store refuses to open.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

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

}  // namespace

// No SQLite in the browser: the handles stay empty.
void PrefsStore::DbCloser::operator()(sqlite3*) const {}
void PrefsStore::StmtFinalizer::operator()(sqlite3_stmt*) const {}

std::string PrefsStore::DefaultDirectory() { return "/save"; }

void PrefsStore::Fail(const std::string& what) const { throw StoreError("preferences store " + path_ + ": " + what); }

PrefsStore::PrefsStore(const std::string& directory) {
  if (directory.empty()) throw StoreError("preferences store: no directory given");
  path_ = (fs::path(directory) / kFileName).string();
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) Fail("cannot create the directory " + directory + ": " + ec.message());
  if (!fs::exists(path_, ec)) return;  // a new store: the file appears with the first write

  std::ifstream in(path_, std::ios::binary);
  if (!in) Fail("cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  cache_ = ReadWebPrefsFile(text.str(), path_);
}

PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::Get(const std::string& key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? 0 : it->second;
}

void PrefsStore::Set(const std::string& key, int32_t value) {
  cache_[key] = value;
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << WriteWebPrefsFile(cache_);
    out.flush();
    if (!out) Fail("cannot write " + tmp);
  }
  std::error_code ec;
  fs::rename(tmp, path_, ec);
  if (ec) Fail("cannot replace the file: " + ec.message());
  cape_flush_saved_values();
}

std::map<std::string, int32_t> PrefsStore::All() const { return cache_; }

const std::string& PrefsStore::path() const { return path_; }

}  // namespace cape

#endif  // __EMSCRIPTEN__
