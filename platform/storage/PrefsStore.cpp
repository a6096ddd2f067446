#include "platform/storage/PrefsStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace cape {
namespace {

constexpr const char* kFileName = "prefs.sqlite3";

// Declared types are part of the shape: TEXT affinity keeps keys such as "12" from being turned
// into numbers, and NOT NULL matters because SQLite allows NULL in a non-integer primary key.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL"
    "  CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))";

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// How long a write waits for another connection holding the file (a second game instance or a
// tool) before it fails, in milliseconds. Kept short because writes run on the game's thread.
constexpr int kBusyTimeoutMs = 1000;

bool EqualsNoCase(const char* a, const char* b) {
  return a != nullptr && b != nullptr && sqlite3_stricmp(a, b) == 0;
}

std::string Text(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const int size = sqlite3_column_bytes(stmt, column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// What a failed read of an existing file means to the player-facing message.
const char* DescribeReadFailure(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB: return "is not a SQLite database";
    case SQLITE_CORRUPT: return "is damaged";
    default: return "cannot be read";
  }
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

}  // namespace

void PrefsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void PrefsStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

std::string PrefsStore::DefaultDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory convention says a relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
    return (fs::path(xdg) / "capecity").string();
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && fs::path(home).is_absolute()) {
    return (fs::path(home) / ".local" / "share" / "capecity").string();
  }
  throw StoreError(
      "no directory for the preferences store: neither XDG_DATA_HOME nor HOME is set to an "
      "absolute path");
}

PrefsStore::PrefsStore(const std::string& directory) {
  if (directory.empty()) throw StoreError("preferences store: no directory given");
  path_ = (fs::path(directory) / kFileName).string();
  // The files an attempt may create. A full disk fails after creating them: those it made go
  // again when they hold nothing (the store, its -wal) or nothing that lasts (the -shm is
  // only an index of the -wal, rebuilt by the next open). Whatever was there before stays.
  const std::string files[] = {path_, path_ + "-wal", path_ + "-shm"};
  bool existed[3];
  for (int i = 0; i < 3; ++i) {
    std::error_code ec;
    existed[i] = fs::exists(fs::symlink_status(files[i], ec));
  }
  try {
    Open(directory);
  } catch (const StoreError&) {
    upsert_.reset();
    db_.reset();
    for (int i = 0; i < 3; ++i) {
      std::error_code ec;
      if (existed[i] || !fs::is_regular_file(fs::symlink_status(files[i], ec))) continue;
      const bool isIndex = i == 2;
      if (isIndex || (fs::file_size(files[i], ec) == 0 && !ec)) fs::remove(files[i], ec);
    }
    throw;
  }
}

void PrefsStore::Open(const std::string& directory) {

  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) Fail("cannot create directory " + directory + ": " + ec.message());

  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
  db_.reset(raw);
  if (raw == nullptr) Fail("cannot be opened: out of memory");
  if (rc != SQLITE_OK) FailSql("cannot be opened");
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

  // Everything up to EnableWal only reads, so a file that fails a check is left exactly as it
  // was found (switching to WAL rewrites the header).
  CheckIntegrity();
  const bool hasTable = CheckTableShape();
  if (hasTable) LoadValues();
  if (sqlite3_db_readonly(db_.get(), "main") == 1) Fail("cannot be written (opened read-only)");

  EnableWal();
  if (!hasTable) Exec(kCreateTable, "cannot create the prefs table");

  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    FailSql("cannot prepare the write statement");
  }
  upsert_.reset(stmt);
}

PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::Get(const std::string& key) const {
  if (const auto it = pending_.find(key); it != pending_.end()) return it->second;
  const auto it = stored_.find(key);
  return it == stored_.end() ? 0 : it->second;
}

void PrefsStore::Set(const std::string& key, int32_t value) {
  pending_[key] = value;
  Flush();
}

void PrefsStore::Flush() {
  while (!pending_.empty()) {
    const auto& [key, value] = *pending_.begin();
    // One autocommit statement is one transaction: after a kill the key holds either the old
    // or the new value. The key is bound, not spliced into SQL, so any bytes are stored verbatim.
    sqlite3_stmt* stmt = upsert_.get();
    int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.get());
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);  // drop the pointer into `key`
    if (rc != SQLITE_DONE) Fail("cannot save key " + Quoted(key) + ": " + error);
    stored_[key] = value;
    pending_.erase(pending_.begin());
  }
}

void PrefsStore::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_.get(), milliseconds); }

std::map<std::string, int32_t> PrefsStore::All() const {
  std::map<std::string, int32_t> all = stored_;
  for (const auto& [key, value] : pending_) all[key] = value;
  return all;
}

std::map<std::string, int32_t> PrefsStore::Stored() const { return stored_; }

const std::string& PrefsStore::path() const { return path_; }

void PrefsStore::Fail(const std::string& what) const {
  throw StoreError("preferences store " + path_ + ": " + what);
}

void PrefsStore::FailSql(const std::string& what) const {
  std::string message = what + ": " + sqlite3_errmsg(db_.get());
  // The OS error is only fresh after a failure that came from the OS.
  const int code = sqlite3_errcode(db_.get()) & 0xff;
  const int err = sqlite3_system_errno(db_.get());
  if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && err != 0) {
    message += " (" + std::string(std::strerror(err)) + ")";
  }
  Fail(message);
}

void PrefsStore::Exec(const char* sql, const char* what) {
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) FailSql(what);
}

void PrefsStore::CheckIntegrity() {
  // quick_check reads every page and checks b-tree structure, at a cost that is negligible for
  // a store of this size. A file that is not a database already fails while preparing it,
  // because preparing reads the schema.
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check", -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(raw);
  if ((rc & 0xff) == SQLITE_NOTADB) Fail(DescribeReadFailure(rc));
  if (rc != SQLITE_OK) FailSql(DescribeReadFailure(rc));

  std::string problems;
  int rows = 0;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const std::string line = Text(stmt.get(), 0);
    if (rows++ == 0 && line == "ok") continue;
    if (rows <= 4) problems += (problems.empty() ? "" : "; ") + line;
  }
  if (rc != SQLITE_DONE) FailSql(DescribeReadFailure(rc));
  if (!problems.empty()) Fail("is damaged: " + problems);
}

bool PrefsStore::CheckTableShape() {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(),
                         "SELECT type FROM sqlite_master"
                         " WHERE type <> 'trigger' AND lower(name) = 'prefs'",
                         -1, &raw, nullptr) != SQLITE_OK) {
    FailSql("cannot read the schema");
  }
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(raw);
  int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) FailSql("cannot read the schema");
  // Tables, views and indexes share one namespace, so any of them blocks creating the table.
  if (const std::string type = Text(stmt.get(), 0); type != "table") {
    Fail(std::string(type == "index" ? "holds an " : "holds a ") + type +
         " named prefs where the prefs table belongs");
  }

  if (sqlite3_prepare_v2(db_.get(), "PRAGMA table_info(prefs)", -1, &raw, nullptr) != SQLITE_OK) {
    FailSql("cannot read the prefs table's columns");
  }
  stmt.reset(raw);
  // table_info columns: cid, name, type, notnull, dflt_value, pk (position in the primary key).
  std::string found;
  bool keyOk = false;
  bool valueOk = false;
  int columns = 0;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const std::string name = Text(stmt.get(), 1);
    const std::string type = Text(stmt.get(), 2);
    const int pk = sqlite3_column_int(stmt.get(), 5);
    found += (found.empty() ? "" : ", ") + name + (type.empty() ? "" : " " + type) +
             (pk != 0 ? " PRIMARY KEY" : "");
    ++columns;
    if (EqualsNoCase(name.c_str(), "key")) keyOk = EqualsNoCase(type.c_str(), "TEXT") && pk == 1;
    if (EqualsNoCase(name.c_str(), "value")) {
      valueOk = EqualsNoCase(type.c_str(), "INTEGER") && pk == 0;
    }
  }
  if (rc != SQLITE_DONE) FailSql("cannot read the prefs table's columns");
  if (columns != 2 || !keyOk || !valueOk) {
    Fail("the prefs table has the wrong shape: columns (" + found +
         "), expected (key TEXT PRIMARY KEY, value INTEGER)");
  }
  return true;
}

void PrefsStore::LoadValues() {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM prefs", -1, &raw, nullptr) !=
      SQLITE_OK) {
    FailSql("cannot read the prefs table");
  }
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(raw);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) {
      Fail("the prefs table holds a row whose key is not text");
    }
    std::string key = Text(stmt.get(), 0);
    // A value the game never writes (another program's, an older format's) must not keep the
    // game from starting: the key reads 0 and its row stays until the game writes that key.
    std::string foreign;
    const int type = sqlite3_column_type(stmt.get(), 1);
    const sqlite3_int64 value = sqlite3_column_int64(stmt.get(), 1);
    if (type == SQLITE_TEXT) foreign = "text";
    else if (type == SQLITE_FLOAT) foreign = "a real number";
    else if (type != SQLITE_INTEGER) foreign = "a value that is not an integer";
    else if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      foreign = std::to_string(value) + ", outside the 32-bit integer range";
    if (!foreign.empty()) {
      warnings_.push_back("preferences store " + path_ + ": key " + Quoted(key) + " holds " + foreign +
                          "; it reads as 0, and its stored value is kept until the game writes that key");
      continue;
    }
    stored_.emplace(std::move(key), static_cast<int32_t>(value));
  }
  if (rc != SQLITE_DONE) FailSql(DescribeReadFailure(rc));
}

void PrefsStore::EnableWal() {
  // WAL with synchronous=NORMAL: a commit appends its pages to the -wal file and returns once the
  // write() calls do; the WAL is fsynced only at checkpoints. Data handed to write() lives in the
  // kernel's page cache, which outlives a killed process, and the next open replays the WAL only
  // up to the last commit frame whose checksum is intact, so a write cut short by a kill reads as
  // the old value. Only a power loss or OS crash can drop the most recent commits, and even then
  // the file stays consistent. The game never asks for a flush, so an fsync per Set (FULL) would
  // cost milliseconds for a guarantee nobody relies on.
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "PRAGMA journal_mode=WAL", -1, &raw, nullptr) != SQLITE_OK) {
    FailSql("cannot switch to write-ahead logging");
  }
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(raw);
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) FailSql("cannot switch to write-ahead logging");
  const std::string mode = Text(stmt.get(), 0);
  if (!EqualsNoCase(mode.c_str(), "wal")) {
    Fail("cannot switch to write-ahead logging (journal mode stays " + mode + ")");
  }
  stmt.reset();
  Exec("PRAGMA synchronous=NORMAL", "cannot set the sync mode");
}

}  // namespace cape
