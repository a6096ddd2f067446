#include "platform/storage/PrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include <unistd.h>

#include "platform/math/Saturating.h"

namespace fs = std::filesystem;

namespace cape {
namespace {

constexpr const char* kFileName = "prefs.sqlite3";

// Declared types are part of the shape: TEXT affinity keeps keys such as "12" from being turned
// into numbers, and NOT NULL matters because SQLite allows NULL in a non-integer primary key.
// `checksum` holds RowCheck of the row's key and value (NULL in rows stored before rows carried
// a check, which are taken as they are).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL"
    "  CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647),"
    " checksum INTEGER)";

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value, checksum) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value, checksum = excluded.checksum";

// ?1 key, ?2 the change, ?3 and ?4 the new row's value and check. The sum is taken inside the
// statement, so what another connection stored a moment ago is what the change adds to.
constexpr const char* kAdd =
    "INSERT INTO prefs (key, value, checksum) VALUES (?1, ?3, ?4)"
    " ON CONFLICT (key) DO UPDATE SET value = prefs_add(key, value, checksum, ?2),"
    "  checksum = prefs_check(key, prefs_add(key, value, checksum, ?2))"
    " RETURNING value";

// No SQLite database is shorter than its smallest page.
constexpr std::uintmax_t kSmallestDatabase = 512;

// FNV-1a (64 bits) of the key's bytes, a zero byte, and the value's four bytes (low first).
int64_t RowCheck(const char* key, std::size_t size, int32_t value) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char b) { h = (h ^ b) * 1099511628211ull; };
  for (std::size_t i = 0; i < size; ++i) mix(static_cast<unsigned char>(key[i]));
  mix(0);
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(u >> (8 * i)));
  return static_cast<int64_t>(h);
}

bool IsInt32(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
  const sqlite3_int64 i = sqlite3_value_int64(v);
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

// The value a row holds as the game reads it: its value when it is a 32-bit integer whose
// check matches (or that has none yet), else nothing.
bool ReadableValue(sqlite3_value* key, sqlite3_value* value, sqlite3_value* check, int32_t* out) {
  if (!IsInt32(value)) return false;
  const auto v = static_cast<int32_t>(sqlite3_value_int64(value));
  if (sqlite3_value_type(check) != SQLITE_NULL) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_value_text(key));
    const int n = sqlite3_value_bytes(key);
    if (sqlite3_value_type(check) != SQLITE_INTEGER ||
        sqlite3_value_int64(check) != RowCheck(k ? k : "", static_cast<std::size_t>(n), v))
      return false;
  }
  *out = v;
  return true;
}

// prefs_check(key, value): RowCheck of a key and a 32-bit value.
void SqlCheck(sqlite3_context* ctx, int, sqlite3_value** args) {
  if (!IsInt32(args[1])) return sqlite3_result_null(ctx);
  const auto* k = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const int n = sqlite3_value_bytes(args[0]);
  sqlite3_result_int64(ctx, RowCheck(k ? k : "", static_cast<std::size_t>(n), static_cast<int32_t>(sqlite3_value_int64(args[1]))));
}

// prefs_add(key, value, checksum, delta): the readable value (0 when unset or failing its
// check) plus delta, kept within the 32-bit range.
void SqlAdd(sqlite3_context* ctx, int, sqlite3_value** args) {
  int32_t old = 0;
  if (!ReadableValue(args[0], args[1], args[2], &old)) old = 0;
  sqlite3_result_int64(ctx, cape::SaturatingAdd(old, sqlite3_value_int64(args[3])));
}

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

std::string Or(const std::string& text, const std::string& otherwise) { return text.empty() ? otherwise : text; }

StoreError::Kind KindOfReadFailure(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? StoreError::kDamaged : StoreError::kUnusable;
}

// A key as messages quote it: whole when short, else its start and its length (a 5 MB key
// must not become 5 MB of message).
std::string Quoted(const std::string& key) {
  constexpr std::size_t kShown = 60;
  if (key.size() <= kShown) return "\"" + key + "\"";
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return "\"" + key.substr(0, cut) + "...\" (" + std::to_string(key.size()) + " bytes)";
}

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
  auto removeLeftovers = [&] {
    for (int i = 0; i < 3; ++i) {
      std::error_code ec;
      if (existed[i] || !fs::is_regular_file(fs::symlink_status(files[i], ec))) continue;
      const bool isIndex = i == 2;
      if (isIndex || (fs::file_size(files[i], ec) == 0 && !ec)) fs::remove(files[i], ec);
    }
  };
  try {
    Open(directory);
  } catch (const StoreError&) {
    upsert_.reset();
    add_.reset();
    db_.reset();
    removeLeftovers();
    throw;
  }
  // Read without writing: the failed attempt to open it for writing may have left an index.
  if (readingOnly_) removeLeftovers();
}

void PrefsStore::OpenConnection(int flags, const std::string& name) {
  upsert_.reset();
  add_.reset();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  db_.reset(raw);
  if (raw == nullptr) Fail("cannot be opened: out of memory");
  if (rc != SQLITE_OK) FailSql("cannot be opened");
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), busyMs_);
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  if (sqlite3_create_function_v2(db_.get(), "prefs_check", 2, kFlags, nullptr, SqlCheck, nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_function_v2(db_.get(), "prefs_add", 4, kFlags, nullptr, SqlAdd, nullptr, nullptr, nullptr) != SQLITE_OK)
    FailSql("cannot register the row check");
}

void PrefsStore::Open(const std::string& directory) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) Fail("cannot create directory " + directory + ": " + ec.message());

  // SQLite takes a file shorter than its header for an empty database and would write a new
  // store over it. Empty, it is what an interrupted creation leaves; with bytes in it, it is
  // not a store of ours.
  bool fresh = !fs::exists(fs::symlink_status(path_, ec));
  if (fs::is_regular_file(fs::status(path_, ec))) {
    const std::uintmax_t size = fs::file_size(path_, ec);
    if (!ec && size == 0) {
      fresh = true;
      warnings_.push_back("preferences store " + path_ + " was an empty file (a creation cut short); it becomes a new store");
    } else if (!ec && size < kSmallestDatabase) {
      Fail("is not a SQLite database (it holds only " + std::to_string(size) + (size == 1 ? " byte)" : " bytes)"), StoreError::kDamaged);
    }
  }

  if (fresh) {
    const std::string why = WhyNotWritable();
    if (!why.empty()) Fail("cannot be created: " + why);
  }
  bool hasTable = false;
  try {
    OpenConnection(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path_);
    // Everything up to PrepareWrites only reads, so a file that fails a check is left exactly
    // as it was found (switching to WAL rewrites the header).
    CheckIntegrity();
    hasTable = CheckTableShape();
    if (hasTable) LoadValues();
  } catch (const StoreError& e) {
    // A store that is there and sound but cannot be opened to write (no room for its -shm
    // index, a read-only folder) is still read: the game starts with its values.
    if (fresh || e.kind() == StoreError::kDamaged || !OpenForReadingOnly()) throw;
    readingOnly_ = true;
    const std::string why = WhyNotWritable();
    warnings_.push_back("preferences store " + path_ + " cannot be written (" + (why.empty() ? std::string(e.what()) : why) +
                        "); the game plays with the values it holds and keeps every change pending until it can store it");
    return;
  }
  if (sqlite3_db_readonly(db_.get(), "main") == 1) {
    if (fresh || !hasTable) Fail("cannot be written (" + Or(WhyNotWritable(), "opened read-only") + ")");
    const std::string why = WhyNotWritable();
    warnings_.push_back("preferences store " + path_ + " cannot be written (" + (why.empty() ? "opened read-only" : why) +
                        "); the game plays with the values it holds and keeps every change pending until it can store it");
    return;
  }
  // A new store is made at once (a failure leaves nothing behind); an existing one is first
  // written with the first value the game stores.
  if (fresh || !hasTable) {
    EnableWal();
    Exec(kCreateTable, "cannot create the prefs table");
    hasChecksum_ = true;
    PrepareWrites();
  }
}

bool PrefsStore::OpenForReadingOnly() {
  // Without the write-ahead log the main file alone holds every committed value; with one
  // that holds commits, reading the file alone would give old values, so it is not tried.
  std::error_code ec;
  const std::uintmax_t wal = fs::file_size(path_ + "-wal", ec);
  if (!ec && wal > 0) return false;
  std::string uri = "file:";
  for (const char c : path_) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789abcdef";
      uri += '%';
      uri += hex[(c >> 4) & 0xf];
      uri += hex[c & 0xf];
    } else {
      uri += c;
    }
  }
  uri += "?immutable=1";
  stored_.clear();
  warnings_.erase(std::remove_if(warnings_.begin(), warnings_.end(),
                                 [](const std::string& w) { return w.find(" holds ") != std::string::npos ||
                                                                   w.find(" fails its check") != std::string::npos; }),
                  warnings_.end());
  try {
    OpenConnection(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, uri);
    CheckIntegrity();
    if (CheckTableShape()) LoadValues();
  } catch (const StoreError& e) {
    if (e.kind() == StoreError::kDamaged) throw;
    return false;
  }
  return true;
}

void PrefsStore::PrepareWrites() {
  if (readingOnly_ || sqlite3_db_readonly(db_.get(), "main") == 1) {
    OpenConnection(SQLITE_OPEN_READWRITE, path_);
    if (sqlite3_db_readonly(db_.get(), "main") == 1) Fail("cannot be written (" + Or(WhyNotWritable(), "opened read-only") + ")");
    readingOnly_ = false;
  }
  EnableWal();
  if (!hasChecksum_) {
    // A store from before rows carried their check: its rows keep no check until written.
    Exec("ALTER TABLE prefs ADD COLUMN checksum INTEGER", "cannot add the check column");
    hasChecksum_ = true;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    FailSql("cannot prepare the write statement");
  upsert_.reset(stmt);
  if (sqlite3_prepare_v3(db_.get(), kAdd, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    FailSql("cannot prepare the add statement");
  add_.reset(stmt);
  ready_ = true;
}

PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::Get(const std::string& key) const {
  if (const auto it = pending_.find(key); it != pending_.end()) return it->second;
  const auto it = stored_.find(key);
  const int32_t stored = it == stored_.end() ? 0 : it->second;
  if (const auto add = pendingAdds_.find(key); add != pendingAdds_.end()) return SaturatingAdd(stored, add->second);
  return stored;
}

void PrefsStore::Set(const std::string& key, int32_t value) {
  pending_[key] = value;
  pendingAdds_.erase(key);
  Flush();
}

void PrefsStore::Add(const std::string& key, int64_t delta) {
  if (const auto it = pending_.find(key); it != pending_.end()) {
    it->second = SaturatingAdd(it->second, delta);
  } else {
    // Beyond twice the 32-bit range a sum only saturates: clamping keeps it from overflowing.
    constexpr int64_t kLimit = int64_t{1} << 33;
    int64_t& sum = pendingAdds_[key];
    sum = std::clamp(sum + std::clamp(delta, -kLimit, kLimit), -kLimit, kLimit);
  }
  Flush();
}

void PrefsStore::StoreOne(const std::string& key, int32_t value) {
  // One autocommit statement is one transaction: after a kill the key holds either the old
  // or the new value. The key is bound, not spliced into SQL, so any bytes are stored verbatim.
  sqlite3_stmt* stmt = upsert_.get();
  int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, value);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 3, RowCheck(key.data(), key.size(), value));
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.get());
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);  // drop the pointer into `key`
  if (rc != SQLITE_DONE) Fail("cannot save key " + Quoted(key) + ": " + error);
  stored_[key] = value;
}

void PrefsStore::AddOne(const std::string& key, int64_t delta) {
  sqlite3_stmt* stmt = add_.get();
  const int32_t fromNothing = SaturatingAdd(0, delta);
  int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 2, delta);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 3, fromNothing);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 4, RowCheck(key.data(), key.size(), fromNothing));
  int64_t result = 0;
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    result = sqlite3_column_int64(stmt, 0);
    rc = sqlite3_step(stmt);
  }
  const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.get());
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE) Fail("cannot save key " + Quoted(key) + ": " + error);
  stored_[key] = static_cast<int32_t>(result);
}

void PrefsStore::Flush() {
  if (pending_.empty() && pendingAdds_.empty()) return;
  if (!ready_) PrepareWrites();
  while (!pending_.empty()) {
    StoreOne(pending_.begin()->first, pending_.begin()->second);
    pending_.erase(pending_.begin());
  }
  while (!pendingAdds_.empty()) {
    AddOne(pendingAdds_.begin()->first, pendingAdds_.begin()->second);
    pendingAdds_.erase(pendingAdds_.begin());
  }
}

void PrefsStore::SetBusyTimeout(int milliseconds) {
  busyMs_ = milliseconds;
  sqlite3_busy_timeout(db_.get(), milliseconds);
}

std::map<std::string, int32_t> PrefsStore::All() const {
  std::map<std::string, int32_t> all = stored_;
  for (const auto& [key, value] : pending()) all[key] = value;
  return all;
}

std::map<std::string, int32_t> PrefsStore::pending() const {
  std::map<std::string, int32_t> out = pending_;
  for (const auto& [key, delta] : pendingAdds_) out[key] = Get(key);
  return out;
}

std::map<std::string, int32_t> PrefsStore::Stored() const { return stored_; }

const std::string& PrefsStore::path() const { return path_; }

void PrefsStore::Fail(const std::string& what, StoreError::Kind kind) const {
  throw StoreError("preferences store " + path_ + ": " + what, kind);
}

std::string PrefsStore::WhyNotWritable() const {
  const fs::path file(path_);
  std::error_code ec;
  if (fs::exists(file, ec) && access(path_.c_str(), W_OK) != 0) return "the file is read-only";
  const std::string folder = file.parent_path().string();
  if (access(folder.c_str(), W_OK) != 0) return "its folder " + folder + " is read-only";
  return "";
}

void PrefsStore::FailSql(const std::string& what, StoreError::Kind kind) const {
  std::string message = what + ": " + sqlite3_errmsg(db_.get());
  // The OS error is only fresh after a failure that came from the OS.
  const int code = sqlite3_errcode(db_.get()) & 0xff;
  const int err = sqlite3_system_errno(db_.get());
  if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && err != 0) {
    message += " (" + std::string(std::strerror(err)) + ")";
  }
  Fail(message, kind);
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
  if ((rc & 0xff) == SQLITE_NOTADB) Fail(DescribeReadFailure(rc), StoreError::kDamaged);
  if (rc != SQLITE_OK) FailSql(DescribeReadFailure(rc), KindOfReadFailure(rc));

  std::string problems;
  int rows = 0;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const std::string line = Text(stmt.get(), 0);
    if (rows++ == 0 && line == "ok") continue;
    if (rows <= 4) problems += (problems.empty() ? "" : "; ") + line;
  }
  if (rc != SQLITE_DONE) FailSql(DescribeReadFailure(rc), KindOfReadFailure(rc));
  if (!problems.empty()) Fail("is damaged: " + problems, StoreError::kDamaged);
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
    Fail(std::string(type == "index" ? "holds an " : "holds a ") + type + " named prefs where the prefs table belongs",
         StoreError::kDamaged);
  }

  if (sqlite3_prepare_v2(db_.get(), "PRAGMA table_info(prefs)", -1, &raw, nullptr) != SQLITE_OK) {
    FailSql("cannot read the prefs table's columns");
  }
  stmt.reset(raw);
  // table_info columns: cid, name, type, notnull, dflt_value, pk (position in the primary key).
  std::string found;
  bool keyOk = false;
  bool valueOk = false;
  bool checkOk = false;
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
    if (EqualsNoCase(name.c_str(), "checksum")) checkOk = EqualsNoCase(type.c_str(), "INTEGER") && pk == 0;
  }
  if (rc != SQLITE_DONE) FailSql("cannot read the prefs table's columns");
  if (!keyOk || !valueOk || !(columns == 2 || (columns == 3 && checkOk))) {
    Fail("the prefs table has the wrong shape: columns (" + found +
             "), expected (key TEXT PRIMARY KEY, value INTEGER) and, in newer stores, checksum INTEGER",
         StoreError::kDamaged);
  }
  hasChecksum_ = columns == 3;
  return true;
}

void PrefsStore::LoadValues() {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), hasChecksum_ ? "SELECT key, value, checksum FROM prefs" : "SELECT key, value, NULL FROM prefs",
                         -1, &raw, nullptr) != SQLITE_OK) {
    FailSql("cannot read the prefs table");
  }
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(raw);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) {
      Fail("the prefs table holds a row whose key is not text", StoreError::kDamaged);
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
    if (foreign.empty()) {
      int32_t readable = 0;
      if (!ReadableValue(sqlite3_column_value(stmt.get(), 0), sqlite3_column_value(stmt.get(), 1),
                         sqlite3_column_value(stmt.get(), 2), &readable)) {
        warnings_.push_back("preferences store " + path_ + ": key " + Quoted(key) +
                            " fails its check (its row was damaged or changed outside the game); it reads as unset, "
                            "and its row is kept until the game writes that key");
        continue;
      }
    }
    if (!foreign.empty()) {
      warnings_.push_back("preferences store " + path_ + ": key " + Quoted(key) + " holds " + foreign +
                          "; it reads as 0, and its stored value is kept until the game writes that key");
      continue;
    }
    stored_.emplace(std::move(key), static_cast<int32_t>(value));
  }
  if (rc != SQLITE_DONE) FailSql(DescribeReadFailure(rc), KindOfReadFailure(rc));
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
