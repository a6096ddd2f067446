#pragma once
// The game's saved values: 32-bit integers under string keys, kept in a SQLite database
// "prefs.sqlite3" inside a directory. Every Set is its own committed transaction, so a process
// killed at any moment leaves each key at its old or its new value. Reads come from an
// in-memory copy loaded at open. Not thread-safe: use one store from one thread.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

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
  // a store that cannot be opened, is not a SQLite database, is damaged, has a prefs table of
  // another shape, or holds a value that is not a 32-bit integer throws StoreError.
  explicit PrefsStore(const std::string& directory);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int32_t Get(const std::string& key) const;  // 0 for a key never written
  // Updates the in-memory value, then commits it. A failed commit throws StoreError; the
  // in-memory value stays the new one so the running game sees what it wrote.
  void Set(const std::string& key, int32_t value);
  std::map<std::string, int32_t> All() const;  // every stored key, sorted
  const std::string& path() const;             // the database file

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

  std::string path_;
  std::unique_ptr<sqlite3, DbCloser> db_;
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> upsert_;  // destroyed before db_
  std::map<std::string, int32_t> cache_;
};

}  // namespace cape
