#pragma once
// The game's saved values: 32-bit integers under string keys, kept in a SQLite database
// "prefs.sqlite3" inside a directory. Every stored write is its own committed transaction, so a
// process killed at any moment leaves each key at its old or its new value. Reads come from an
// in-memory copy loaded at open. A write that cannot be stored now (another writer holds the
// lock, the disk is full) stays pending, is read back as written, and goes to the file with the
// next write or Flush that succeeds. A store that can be read but not written (a full disk, a
// read-only file or folder) opens all the same: its values read as stored, every write stays
// pending, and a warning says why. Each row carries a check of its key and value; a row that
// fails it (a damaged value) reads as unset with a warning and is kept until the game writes
// that key. Add changes a value in one statement of the store, so two games on one store both
// keep what they add. Not thread-safe: use one store from one thread.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cape {

class StoreError : public std::runtime_error {
public:
  // kDamaged: the file is there but is no store of this game (not a database, damaged pages,
  // another shape): it can be moved aside and a new store started. kUnusable: anything else.
  enum Kind { kUnusable, kDamaged };
  explicit StoreError(const std::string& what, Kind kind = kUnusable) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

private:
  Kind kind_;
};

class PrefsStore {
public:
  // $XDG_DATA_HOME/capecity when XDG_DATA_HOME is an absolute path, else
  // $HOME/.local/share/capecity; throws StoreError when neither is usable.
  static std::string DefaultDirectory();

  // Opens <directory>/prefs.sqlite3, creating the directory and a new store when absent.
  // An existing file is never modified before it has been checked, and never removed or reset:
  // a store that cannot be opened, is not a SQLite database, is damaged or has a prefs table of
  // another shape throws StoreError. When opening fails, the empty files the attempt made (the
  // store itself, its -wal and -shm) are removed again. A key whose value is not a 32-bit integer
  // (text, a real number, out of range) reads as 0 with a warning and keeps its row until the
  // game writes that key. An empty file (an interrupted creation) becomes a new store with a
  // warning; a file too short to be a database is refused as one.
  explicit PrefsStore(const std::string& directory);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int32_t Get(const std::string& key) const;  // 0 for a key never written
  // Updates the in-memory value, then commits every pending value. A failed commit throws
  // StoreError; the new value stays pending, so the running game sees what it wrote.
  void Set(const std::string& key, int32_t value);
  // Adds `delta` to the stored value in one statement (the value another connection stored
  // meanwhile included), stopping at the ends of the 32-bit range. A failed commit throws
  // StoreError and keeps the change pending: an absolute value when the key already had one
  // pending, else the sum of the pending additions.
  void Add(const std::string& key, int64_t delta);
  // Commits every pending value; throws StoreError at the first that fails (it and the rest
  // stay pending).
  void Flush();
  // How long a write waits for another connection's lock before it fails, in milliseconds.
  void SetBusyTimeout(int milliseconds);

  std::map<std::string, int32_t> All() const;     // every key as the game reads it, sorted
  std::map<std::string, int32_t> Stored() const;  // every key as the file holds it
  std::map<std::string, int32_t> pending() const;  // written, not stored (as the game reads them)
  bool IsPending(const std::string& key) const { return pending_.count(key) > 0 || pendingAdds_.count(key) > 0; }
  bool HasPending() const { return !pending_.empty() || !pendingAdds_.empty(); }
  // One line for each key whose stored value was ignored at open (not a 32-bit integer, or a
  // row that fails its check), and one when the store could be read but not written.
  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::string& path() const;  // the database file

private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };

  [[noreturn]] void Fail(const std::string& what, StoreError::Kind kind = StoreError::kUnusable) const;
  // Appends SQLite's last error.
  [[noreturn]] void FailSql(const std::string& what, StoreError::Kind kind = StoreError::kUnusable) const;
  void OpenConnection(int flags, const std::string& name);  // throws StoreError
  void Exec(const char* sql, const char* what);
  std::string WhyNotWritable() const;  // "" when the file and its folder may be written
  void CheckIntegrity();
  bool CheckTableShape();  // false when there is no prefs table yet
  void LoadValues();
  void EnableWal();
  void Open(const std::string& directory);
  bool OpenForReadingOnly();  // false when the file cannot be read that way either
  void PrepareWrites();  // makes the connection ready to write; throws StoreError when it cannot
  void StoreOne(const std::string& key, int32_t value);
  void AddOne(const std::string& key, int64_t delta);

  std::string path_;
  std::unique_ptr<sqlite3, DbCloser> db_;
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> upsert_;  // destroyed before db_
  std::map<std::string, int32_t> stored_;   // what the file holds
  std::map<std::string, int32_t> pending_;  // written by the game, not stored yet
  std::map<std::string, int64_t> pendingAdds_;  // added by the game, not stored yet (no Set pending)
  std::vector<std::string> warnings_;
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> add_;  // destroyed before db_
  bool ready_ = false;        // the connection can write and the statements are prepared
  bool readingOnly_ = false;  // opened read-only because the file could not be opened to write
  bool hasChecksum_ = false;  // the prefs table has its checksum column
  int busyMs_ = 1000;
};

}  // namespace cape
