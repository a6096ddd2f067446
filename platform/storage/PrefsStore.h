#pragma once
// The game's saved values: 32-bit integers under string keys, kept in a SQLite database
// "prefs.sqlite3" inside a directory. Every stored write is its own committed transaction, so a
// process killed at any moment leaves each key at its old or its new value. Reads come from an
// in-memory copy loaded at open. A write that cannot be stored now (another writer holds the
// lock, the disk is full) stays pending, is read back as written, and goes to the file with the
// next write or Flush that succeeds. Not thread-safe: use one store from one thread.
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
  using std::runtime_error::runtime_error;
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
  // game writes that key.
  explicit PrefsStore(const std::string& directory);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int32_t Get(const std::string& key) const;  // 0 for a key never written
  // Updates the in-memory value, then commits every pending value. A failed commit throws
  // StoreError; the new value stays pending, so the running game sees what it wrote.
  void Set(const std::string& key, int32_t value);
  // Commits every pending value; throws StoreError at the first that fails (it and the rest
  // stay pending).
  void Flush();
  // How long a write waits for another connection's lock before it fails, in milliseconds.
  void SetBusyTimeout(int milliseconds);

  std::map<std::string, int32_t> All() const;     // every key as the game reads it, sorted
  std::map<std::string, int32_t> Stored() const;  // every key as the file holds it
  const std::map<std::string, int32_t>& pending() const { return pending_; }  // written, not stored
  // One line for each key whose stored value was ignored at open (not a 32-bit integer).
  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::string& path() const;  // the database file

private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };

  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void FailSql(const std::string& what) const;  // appends SQLite's last error
  void Exec(const char* sql, const char* what);
  void CheckIntegrity();
  bool CheckTableShape();  // false when there is no prefs table yet
  void LoadValues();
  void EnableWal();
  void Open(const std::string& directory);

  std::string path_;
  std::unique_ptr<sqlite3, DbCloser> db_;
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> upsert_;  // destroyed before db_
  std::map<std::string, int32_t> stored_;   // what the file holds
  std::map<std::string, int32_t> pending_;  // written by the game, not stored yet
  std::vector<std::string> warnings_;
};

}  // namespace cape
