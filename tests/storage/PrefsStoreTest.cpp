/*
 * Exercises PrefsStore on real files: a store maps string keys to 32-bit integers, held in memory
 * and in a SQLite table named prefs. A typical test opens a store in a scratch folder, acts on it,
 * lets it close, and checks the outcome through a second store or a raw SQLite connection that
 * bypasses the class. Helpers stage the trouble: a lowered file size limit acts as a full disk, a
 * forked writer is killed in mid-write, and planted files act as damage. One rule runs through
 * many of the tests: a write that fails throws StoreError, yet its value stays readable and
 * pending until a flush stores it.
 */
#include "platform/storage/PrefsStore.h"

#include "platform/math/Saturating.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using cape::PrefsStore;
using cape::StoreError;

namespace {

// A fresh directory per test, removed with everything in it afterwards.
class ScratchDir {
public:
  // mkdtemp writes the generated name over the X characters, so it needs the string's own buffer,
  // and the finished name is read back from there. Failure throws because gtest's ASSERT macros
  // cannot be used in a constructor.
  ScratchDir() {
    std::string pattern = (fs::path(::testing::TempDir()) / "prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor, which would
  // end the whole test run.
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, possibly while the first owner still uses
  // it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// A file that cannot be opened gives an empty string, not an error, so a test that compares
// contents should first make sure it read something.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Direct access to a database file, bypassing PrefsStore, to plant contents or read them back.
class RawDb {
public:
  explicit RawDb(const fs::path& file) {
    // SQLite usually provides a handle even when opening fails, which is why the error text can be
    // read from it.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error("cannot open " + file.string() + ": " + sqlite3_errmsg(db_));
    }
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // The text may hold several statements separated by semicolons; they run in order and stop at
  // the first that fails. A failure throws and so ends the test that asked for it.
  void Exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
  }

  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    std::vector<std::string> rows;
    // Kept outside the loop because its last value tells a normal end, SQLITE_DONE, from an error
    // in the middle of the rows.
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      // SQL NULL comes back as a null pointer and is recorded as an empty string, so queries that
      // care about NULL have to ask for it in SQL.
      rows.emplace_back(text ? text : "");
    }
    // Finalized before the error is looked at, so throwing does not leave the statement open.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    return rows;
  }

private:
  sqlite3* db_ = nullptr;
};

fs::path StoreFile(const fs::path& dir) { return dir / "prefs.sqlite3"; }

// ---------------------------------------------------------------------------------------------
// Reading and writing values

TEST(PrefsStoreValues, KeyNeverWrittenReadsZero) {
  ScratchDir dir;
  PrefsStore store(dir.path().string());
  EXPECT_EQ(store.path(), StoreFile(dir.path()).string());
  // The file exists as soon as the store is open, before the first write.
  EXPECT_TRUE(fs::is_regular_file(store.path()));
  EXPECT_EQ(store.Get("never"), 0);
  EXPECT_TRUE(store.All().empty());

  store.Set("written", 5);
  EXPECT_EQ(store.Get("never"), 0);
  EXPECT_EQ(store.All().count("never"), 0u) << "reading a key must not create it";
}

TEST(PrefsStoreValues, ValuesReadBackAtOnceAndAfterReopen) {
  struct Case {
    const char* name;
    std::string key;
    int32_t value;
  };
  // The keys are picked to go wrong if a key were pasted into SQL text, cut at a NUL, checked as
  // UTF-8, trimmed or turned into a number: "007" must not become 7, and "coins " is not "coins".
  // The NUL key is given with its length, since a plain literal would end at the NUL. All keys
  // differ, so none overwrites another.
  const std::vector<Case> cases = {
      {"plain", "coins", 1250},
      {"negative", "balance", -42},
      {"int32 min", "lowest", std::numeric_limits<int32_t>::min()},
      {"int32 max", "highest", std::numeric_limits<int32_t>::max()},
      {"explicit zero", "zeroed", 0},
      {"quotes", "it's a \"quoted\" key", 7},
      {"sql text", "'; DROP TABLE prefs; --", 8},
      {"unicode", "Kapstadt \xC3\xBC\xE2\x82\xAC \xF0\x9F\x9A\x97", 9},
      {"empty", "", 10},
      {"embedded nul", std::string("a\0b", 3), 11},
      {"invalid utf-8", "\xFF\xFE\x80", 12},
      {"numeric-looking", "007", 13},
      {"trailing space", "coins ", 14},
  };

  ScratchDir dir;
  std::map<std::string, int32_t> expected;
  {
    // The inner scope closes this store before the next one opens, so the second round of reads
    // comes from the file and not from this object's memory.
    PrefsStore store(dir.path().string());
    for (const Case& c : cases) {
      store.Set(c.key, c.value);
      EXPECT_EQ(store.Get(c.key), c.value) << c.name;
      expected[c.key] = c.value;
    }
    // Comparing the whole map also catches extra or lost keys. The key set to 0 must appear in it,
    // unlike a key that was never written.
    EXPECT_EQ(store.All(), expected);
  }
  PrefsStore reopened(dir.path().string());
  for (const Case& c : cases) EXPECT_EQ(reopened.Get(c.key), c.value) << c.name;
  EXPECT_EQ(reopened.All(), expected);
}

TEST(PrefsStoreValues, OverwriteKeepsOnlyTheLatestValue) {
  ScratchDir dir;
  {
    PrefsStore store(dir.path().string());
    store.Set("level", 1);
    store.Set("level", 2);
    store.Set("level", -3);
    EXPECT_EQ(store.Get("level"), -3);
  }
  {
    PrefsStore store(dir.path().string());
    EXPECT_EQ(store.Get("level"), -3);
    store.Set("level", 4);
  }
  PrefsStore store(dir.path().string());
  EXPECT_EQ(store.All(), (std::map<std::string, int32_t>{{"level", 4}}));
  RawDb raw(store.path());
  // Counted in the table itself, because All() returns a map and would hide a second row with the
  // same key.
  EXPECT_EQ(raw.Column("SELECT count(*) FROM prefs"), std::vector<std::string>{"1"});
}

TEST(PrefsStoreValues, CreatesMissingParentDirectories) {
  ScratchDir dir;
  // None of the three levels exists yet, so opening the store has to create the whole chain.
  const fs::path nested = dir.path() / "a" / "b" / "c";
  {
    PrefsStore store(nested.string());
    store.Set("x", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(StoreFile(nested)));
  EXPECT_EQ(PrefsStore(nested.string()).Get("x"), 1);
}

TEST(PrefsStoreValues, FailedWriteThrowsAndKeepsTheNewValueInMemory) {
  ScratchDir dir;
  PrefsStore store(dir.path().string());
  store.Set("coins", 1);

  // Another connection makes every write to the table fail.
  RawDb raw(store.path());
  // Both inserts and updates are refused, so the write fails whichever of the two the store uses
  // for a key that already exists.
  raw.Exec(
      "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END; CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;");

  try {
    store.Set("coins", 2);
    FAIL() << "a refused write must throw";
  } catch (const StoreError& e) {
    // The message has to name both the file and the key, so that a report tells which value was
    // not stored and where.
    const std::string message = e.what();
    EXPECT_NE(message.find(store.path()), std::string::npos) << message;
    EXPECT_NE(message.find("\"coins\""), std::string::npos) << message;
  }
  // Memory and file now differ on purpose: the game reads the 2 it wrote, while the table still
  // holds 1.
  EXPECT_EQ(store.Get("coins"), 2);
  EXPECT_EQ(raw.Column("SELECT value FROM prefs WHERE key = 'coins'"),
            std::vector<std::string>{"1"});

  // Once writes are possible again the same store keeps working.
  raw.Exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
  store.Set("coins", 3);
  EXPECT_EQ(raw.Column("SELECT value FROM prefs WHERE key = 'coins'"),
            std::vector<std::string>{"3"});
}

// ---------------------------------------------------------------------------------------------
// Writes that cannot be stored now: another writer holds the lock, or the disk is full

// Lowers this process's largest writable file size for the scope: every write that would grow
// or touch a file beyond it fails the way a full disk does (EFBIG, with SIGXFSZ ignored).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Without this the first write over the limit would raise SIGXFSZ, whose default action ends
    // the process. Ignored, the write fails with an error that SQLite can report.
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    // The soft limit alone is lowered. An ordinary process may not raise its hard limit again, so
    // lowering that would make the destructor's restore fail.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // The limit goes back before the signal handler does, so there is no moment in which a write
  // could still exceed the lowered limit with the default action in place.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  sighandler_t oldSignal_ = SIG_DFL;
};

TEST(PrefsStorePending, AWriteThatCannotBeStoredStaysPendingUntilItCan) {
  struct Case {
    const char* name;
    std::function<std::function<void()>(RawDb&)> block;  // blocks writes; returns the release
  };
  const std::vector<Case> cases = {
      {"another writer holds the lock",
       [](RawDb& other) {
         // Takes the write lock at once without changing anything. Other connections can still
         // read but cannot write until the COMMIT.
         other.Exec("BEGIN IMMEDIATE");
         return std::function<void()>([&other] { other.Exec("COMMIT"); });
       }},
      {"disk full",
       [](RawDb&) {
         // Held through a shared_ptr because std::function needs a copyable callable and the limit
         // itself cannot be copied. Resetting the pointer in the release destroys the limit and
         // restores the old one.
         auto limit = std::make_shared<FileSizeLimit>(0);
         return std::function<void()>([limit]() mutable { limit.reset(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    PrefsStore store(dir.path().string());
    // With no waiting time a held lock fails the write immediately instead of stalling the test.
    store.SetBusyTimeout(0);
    store.Set("coins", 1);
    RawDb other(store.path());
    auto release = c.block(other);

    // One write changes a key that is already stored and the other adds a new one, so both kinds
    // are shown to stay pending.
    EXPECT_THROW(store.Set("coins", 2), StoreError);
    EXPECT_THROW(store.Set("level", 5), StoreError);
    // The game reads what it wrote; the store says what is not stored yet.
    EXPECT_EQ(store.Get("coins"), 2);
    EXPECT_EQ(store.All(), (std::map<std::string, int32_t>{{"coins", 2}, {"level", 5}}));
    // Stored() answers from what has reached the file, so it still has the old 1 and no "level",
    // while All() already includes both pending writes.
    EXPECT_EQ(store.Stored(), (std::map<std::string, int32_t>{{"coins", 1}}));
    EXPECT_EQ(store.pending(), (std::map<std::string, int32_t>{{"coins", 2}, {"level", 5}}));
    // A flush that fails must not drop anything: both entries are still waiting afterwards.
    EXPECT_THROW(store.Flush(), StoreError);
    EXPECT_EQ(store.pending().size(), 2u);

    release();
    store.Flush();
    EXPECT_TRUE(store.pending().empty());
    EXPECT_EQ(store.Stored(), store.All());
    // Read through the other connection, so the check does not rest on the store's own account of
    // what it saved.
    EXPECT_EQ(other.Column("SELECT key || '=' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"coins=2", "level=5"}));
  }
}

TEST(PrefsStorePending, AFullDiskAtCreationLeavesNoEmptyOrIndexFiles) {
  // Room for nothing, for the first page, for a few pages: each fails somewhere else in the
  // creation (the header, the switch to WAL, the -shm index).
  for (rlim_t room : {rlim_t{0}, rlim_t{4096}, rlim_t{8192}, rlim_t{12288}, rlim_t{20000}}) {
    SCOPED_TRACE("room " + std::to_string(room));
    ScratchDir dir;
    {
      // Lives in its own block so that the limit is lifted before the leftovers are examined and
      // the folder is tried again.
      FileSizeLimit full(room);
      try {
        PrefsStore store(dir.path().string());
        // Depending on the room, either the constructor or this first write fails. Both count, and
        // getting past this line is the failure.
        store.Set("a", 1);
        ADD_FAILURE() << "created and wrote a store on a full disk";
      } catch (const StoreError&) {
      }
    }
    // The -wal and -shm of a store nobody has open are the failed attempt's leftovers.
    EXPECT_FALSE(fs::exists(StoreFile(dir.path()).string() + "-wal"));
    EXPECT_FALSE(fs::exists(StoreFile(dir.path()).string() + "-shm"));
    // Files with content may remain, but not ones of zero length.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      std::error_code ec;
      EXPECT_NE(fs::file_size(entry.path(), ec), 0u) << entry.path().filename() << " left empty";
    }
    // The same folder works once there is room, and a store made on it keeps its values.
    {
      PrefsStore store(dir.path().string());
      store.Set("a", 2);
      // Full while the game runs, and closed while full: what was stored stays, nothing empty is left.
      FileSizeLimit fullAgain(room);
      // The value 2 was stored while there was room, so this refused 3 must neither damage it nor
      // leave an empty file beside it.
      EXPECT_THROW(store.Set("a", 3), StoreError);
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      std::error_code ec;
      EXPECT_NE(fs::file_size(entry.path(), ec), 0u) << entry.path().filename() << " left empty after closing";
    }
    {
      PrefsStore store(dir.path().string());
      store.Set("a", 2);
    }
    EXPECT_EQ(PrefsStore(dir.path().string()).Get("a"), 2);
  }
}

// ---------------------------------------------------------------------------------------------
// A writer killed at an arbitrary moment

constexpr int kKillKeys = 10;

// Writer and checker both build their key names here, so the two sides agree on what to look for.
std::string KillKey(int i) { return "k" + std::to_string(i); }

// Runs in the forked child: writes rounds of k0..k9, each round one higher than the last, and
// reports through `readyFd` once the first round is committed. Only ever ends by being killed.
[[noreturn]] void RunWriter(const std::string& dir, int readyFd) {
  // An exception must not leave this function, because the child would then carry on as a second
  // copy of the test runner.
  try {
    PrefsStore store(dir);
    // Continues from the value of k0, the key that is written first and is therefore the highest.
    // If a kill left k0 at 7 and k9 at 6, the next writer starts with round 8, so values never go
    // back.
    int32_t round = store.Get(KillKey(0));
    bool reported = false;
    for (;;) {
      ++round;
      for (int i = 0; i < kKillKeys; ++i) store.Set(KillKey(i), round);
      // One byte is sent, after the first full round. The parent takes it as proof that at least
      // one round is complete before it kills.
      if (!reported) {
        const char byte = 'w';
        if (write(readyFd, &byte, 1) != 1) _exit(3);
        reported = true;
      }
    }
  } catch (...) {
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent. The codes 2 and 3 tell a store error from a failed report in the parent's
    // message.
    _exit(2);
  }
}

TEST(PrefsStoreCrash, KilledWriterLeavesEveryKeyAtAWrittenValue) {
  ScratchDir dir;
  int32_t previousHighest = 0;
  // All five iterations share one folder, so each later writer opens a store that the kill before
  // it left behind.
  for (int iteration = 0; iteration < 5; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      RunWriter(dir.path().string(), ready[1]);
    }
    // The parent gives up its own writing end. Otherwise a child that died early would leave the
    // pipe open and the read below would wait forever; this way it returns 0.
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    if (got == 1) {
      // Gives the writer time to go on past its first round, so the kill lands at an unplanned
      // point among its writes.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      kill(child, SIGKILL);
    }
    int status = 0;
    // The child is collected before the result of the read is asserted, so a failing run leaves no
    // zombie process behind.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the writer ended before its first round, status " << status;
    // An exit by the writer's own hand would mean that it hit an error, and then nothing about a
    // kill would have been tested.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own, status " << status;

    std::map<std::string, int32_t> all;
    try {
      PrefsStore store(dir.path().string());
      all = store.All();
    } catch (const StoreError& e) {
      FAIL() << "store does not open after the kill: " << e.what();
    }
    // SQLite answers with the single row "ok" when it finds the file's structure sound; otherwise
    // the rows describe the problems.
    EXPECT_EQ(RawDb(StoreFile(dir.path())).Column("PRAGMA quick_check"),
              std::vector<std::string>{"ok"});
    ASSERT_EQ(all.size(), static_cast<size_t>(kKillKeys));

    // Keys are written in order within a round, so the killed round has k0..kj at R and the
    // rest at R-1. Every round the writer finished before it reported must have survived.
    std::array<int32_t, kKillKeys> v{};
    for (int i = 0; i < kKillKeys; ++i) v[i] = all[KillKey(i)];
    // If the kill came after k3 in round 7, the values are 7, 7, 7, 7, 6 and so on. They never
    // rise from one key to the next, and the last is at most one behind the first.
    for (int i = 1; i < kKillKeys; ++i) EXPECT_LE(v[i], v[i - 1]) << KillKey(i);
    EXPECT_GE(v[kKillKeys - 1], v[0] - 1);
    // Strictly greater, because this writer completed a round above the previous highest before it
    // reported. After a highest of 7 its first round is 8, so even the last key is at least 8.
    EXPECT_GT(v[kKillKeys - 1], previousHighest) << "a committed round was lost";
    // The first key holds the highest value, since the values do not rise along the keys.
    previousHighest = v[0];
  }
}

// ---------------------------------------------------------------------------------------------
// Stores that cannot be used are reported and left alone

// A prefs table in the store's own shape, without the CHECK constraint so bad values fit.
constexpr const char* kPlainTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";

// The connection closes on return, so the planted contents are complete in the file before a test
// reads its bytes or opens a store on it.
void PlantDb(const fs::path& dir, const std::string& sql) {
  RawDb raw(StoreFile(dir));
  raw.Exec(sql);
}

// Builds a store large enough to span many pages, then overwrites one leaf page in the middle.
void PlantDamagedPages(const fs::path& dir) {
  constexpr int kPage = 4096;
  {
    RawDb raw(StoreFile(dir));
    raw.Exec(std::string("PRAGMA page_size=") + std::to_string(kPage) + ";" + kPlainTable);
    // Each key is 51 characters, 11 of prefix and 40 of hex zeros, so 2000 rows hold over 100,000
    // bytes of keys alone. That is far more than the ten pages of 4096 bytes, 40,960 in all, that
    // the check below asks for.
    raw.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO prefs SELECT printf('key-%06d-%s', i, hex(zeroblob(20))), i FROM n;");
  }
  std::string bytes = ReadBytes(StoreFile(dir));
  const size_t pages = bytes.size() / kPage;
  // A failed ASSERT returns from this helper but not from its caller, which is why the test checks
  // for a fatal failure after its setup.
  ASSERT_GT(pages, 10u);
  const size_t page = pages / 2;
  // The same number of bytes goes back in, so the file keeps its length and its header. The damage
  // shows only when the page itself is read.
  bytes.replace(page * kPage, kPage, std::string(kPage, '\xA5'));
  WriteBytes(StoreFile(dir), bytes);
}

TEST(PrefsStoreDamage, UnusableStoreIsReportedAndLeftUnchanged) {
  struct Case {
    const char* name;
    // Prepares the scratch dir; returns the directory to open the store in.
    std::function<fs::path(const fs::path&)> setup;
    std::string expectedInMessage;
  };
  const std::vector<Case> cases = {
      {"garbage bytes",
       [](const fs::path& d) {
         std::string bytes;
         // A fixed formula gives the same bytes on every run, so a failure can be repeated.
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
         WriteBytes(StoreFile(d), bytes);
         return d;
       },
       "not a SQLite database"},
      {"short text file",
       [](const fs::path& d) {
         WriteBytes(StoreFile(d), "coins=12\n");
         return d;
       },
       "not a SQLite database"},
      {"table of another shape",
       [](const fs::path& d) {
         PlantDb(d, "CREATE TABLE prefs (name TEXT, amount REAL); INSERT INTO prefs VALUES ('a', 1);");
         return d;
       },
       "wrong shape"},
      {"key column without text affinity",
       [](const fs::path& d) {
         // The column names are right here, but an integer key cannot hold the store's text keys.
         PlantDb(d, "CREATE TABLE prefs (key INTEGER PRIMARY KEY, value INTEGER);");
         return d;
       },
       "wrong shape"},
      {"view named prefs",
       [](const fs::path& d) {
         PlantDb(d, "CREATE VIEW prefs AS SELECT 'a' AS key, 1 AS value;");
         return d;
       },
       "view named prefs"},
      {"index named prefs",
       [](const fs::path& d) {
         // Tables, views and indexes share one set of names in SQLite, so an index called prefs
         // blocks a table of that name.
         PlantDb(d, "CREATE TABLE t (a); CREATE INDEX prefs ON t (a);");
         return d;
       },
       "index named prefs"},
      {"damaged pages",
       [](const fs::path& d) {
         PlantDamagedPages(d);
         return d;
       },
       "damaged"},
      {"directory is a regular file",
       [](const fs::path& d) {
         // A regular file takes the place of the folder, and the returned path is that file. The
         // store cannot make its directory there and must not replace what is in the way.
         const fs::path file = d / "not-a-dir";
         WriteBytes(file, "keep me");
         return file;
       },
       "cannot create directory"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path storeDir = c.setup(dir.path());
    if (::testing::Test::HasFatalFailure()) return;
    // The file whose bytes must survive: the store file, or the file in the directory's place.
    const fs::path guarded = fs::is_directory(storeDir) ? StoreFile(storeDir) : storeDir;
    const std::string before = ReadBytes(guarded);
    // Without this, a setup that wrote nothing would compare empty with empty and pass.
    ASSERT_FALSE(before.empty());

    try {
      PrefsStore store(storeDir.string());
      ADD_FAILURE() << "opened without error";
    } catch (const StoreError& e) {
      const std::string message = e.what();
      // The store file's full path is expected even when the folder is what fails, so the message
      // always says which store was meant.
      EXPECT_NE(message.find(StoreFile(storeDir).string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.expectedInMessage), std::string::npos) << message;
    }
    EXPECT_TRUE(fs::exists(guarded));
    EXPECT_EQ(ReadBytes(guarded), before) << "the file was modified";
  }
}

TEST(PrefsStoreDamage, AForeignValueReadsZeroWithOneWarningAndStaysUntilTheGameWritesIt) {
  struct Case {
    const char* name;
    const char* planted;  // SQL literal of the foreign value
    const char* kind;     // how the warning names it
  };
  const std::vector<Case> cases = {
      {"text", "'lots'", "text"},
      {"real", "1.5", "a real number"},
      {"above int32", "2147483648", "outside the 32-bit integer range"},
      {"below int32", "-2147483649", "outside the 32-bit integer range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Planted in the store's own journal mode, so an open that only reads changes no byte.
    PlantDb(dir.path(), std::string("PRAGMA journal_mode=WAL;") + kPlainTable +
                            "INSERT INTO prefs VALUES ('level', 3), ('odd', " + c.planted + ");");
    const std::string before = ReadBytes(StoreFile(dir.path()));
    {
      PrefsStore store(dir.path().string());
      // A foreign value reads as 0, just like a key that was never written, and All() leaves it
      // out instead of listing it with a zero.
      EXPECT_EQ(store.Get("odd"), 0);
      EXPECT_EQ(store.Get("level"), 3);
      EXPECT_EQ(store.All(), (std::map<std::string, int32_t>{{"level", 3}}));
      // One warning for the one foreign row, however often its key is read.
      ASSERT_EQ(store.warnings().size(), 1u);
      const std::string& warning = store.warnings()[0];
      EXPECT_NE(warning.find(store.path()), std::string::npos) << warning;
      EXPECT_NE(warning.find("\"odd\""), std::string::npos) << warning;
      EXPECT_NE(warning.find(c.kind), std::string::npos) << warning;
    }
    // Compared after the store has closed, so closing is covered as well as opening and reading.
    EXPECT_EQ(ReadBytes(StoreFile(dir.path())), before) << "opening changed the file";
    {
      // Writing other keys leaves the foreign value where it is.
      PrefsStore store(dir.path().string());
      store.Set("level", 4);
      RawDb raw(store.path());
      // quote() renders the value as an SQL literal, with quotation marks around text, so the
      // result can be compared directly with the literal that was planted.
      EXPECT_EQ(raw.Column("SELECT quote(value) FROM prefs WHERE key = 'odd'"), std::vector<std::string>{c.planted});
      // Once the game writes the key, its value is the game's.
      store.Set("odd", 7);
      // The type is checked along with the number, because text "7" would look the same by value
      // alone.
      EXPECT_EQ(raw.Column("SELECT typeof(value) || ' ' || value FROM prefs WHERE key = 'odd'"),
                std::vector<std::string>{"integer 7"});
    }
    PrefsStore again(dir.path().string());
    EXPECT_TRUE(again.warnings().empty());
    EXPECT_EQ(again.Get("odd"), 7);
  }
}

TEST(PrefsStoreDamage, StoreFileThatIsADirectoryIsReported) {
  ScratchDir dir;
  // The folder itself is fine, but the name of the store file is taken by a directory, so the
  // failure comes from opening the file and not from creating the folder.
  fs::create_directory(StoreFile(dir.path()));
  try {
    PrefsStore store(dir.path().string());
    FAIL() << "opened without error";
  } catch (const StoreError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(StoreFile(dir.path()).string()), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
  }
  EXPECT_TRUE(fs::is_directory(StoreFile(dir.path())));
}

TEST(PrefsStoreDamage, EmptyFileLeftByAnInterruptedCreateOpensAsNewStore) {
  ScratchDir dir;
  // A file of zero length is accepted as a store still to be filled, unlike the short files in a
  // later test, which hold a few bytes and are refused.
  WriteBytes(StoreFile(dir.path()), "");
  {
    PrefsStore store(dir.path().string());
    EXPECT_TRUE(store.All().empty());
    store.Set("a", 1);
  }
  EXPECT_EQ(PrefsStore(dir.path().string()).Get("a"), 1);
}

// ---------------------------------------------------------------------------------------------
// Default location

// Sets or unsets an environment variable for the scope, then puts back what was there.
class EnvOverride {
public:
  EnvOverride(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied into a string before the variable is changed, since the pointer from
    // getenv may not survive that. The optional keeps "was unset" apart from "was empty", so the
    // destructor restores the right one.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

private:
  // The pointer is kept and not the text, so the name has to outlive the object. The string
  // literals passed in this file do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsStoreLocation, DefaultDirectoryFollowsXdgThenHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<std::string> expected;  // nullopt: no usable directory
  };
  // An empty or relative XDG_DATA_HOME counts as unset and HOME is tried next, under .local/share.
  // An empty or relative HOME is unusable too, and then the call throws instead of choosing some
  // other place.
  const std::vector<Case> cases = {
      {"xdg set", "/data/xdg", "/home/p", "/data/xdg/capecity"},
      {"xdg with trailing slash", "/data/xdg/", "/home/p", "/data/xdg/capecity"},
      {"xdg set, home unset", "/data/xdg", std::nullopt, "/data/xdg/capecity"},
      {"xdg unset", std::nullopt, "/home/p", "/home/p/.local/share/capecity"},
      {"xdg empty", "", "/home/p", "/home/p/.local/share/capecity"},
      {"xdg relative", "data/xdg", "/home/p", "/home/p/.local/share/capecity"},
      {"neither set", std::nullopt, std::nullopt, std::nullopt},
      {"home empty", std::nullopt, "", std::nullopt},
      {"home relative", "", "home/p", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are overridden in every round, so the outcome does not depend on the
    // environment the tests run in. They are restored as the round ends.
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EnvOverride home("HOME", c.home);
    if (c.expected) {
      EXPECT_EQ(PrefsStore::DefaultDirectory(), *c.expected);
    } else {
      EXPECT_THROW(PrefsStore::DefaultDirectory(), StoreError);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Two games on one store, the check of each row, stores that can be read but not written

TEST(PrefsStoreAdd, TwoStoresOnOneFileBothKeepWhatTheyAdd) {
  ScratchDir dir;
  PrefsStore first(dir.path().string());
  first.Set("Coins", 100);
  PrefsStore second(dir.path().string());  // a second window, reading "Coins" once at start
  EXPECT_EQ(second.Get("Coins"), 100);
  // 100 + 25 + 40 gives 165. The second store still remembers 100 from its start; had it written
  // its own sum of 140, the 25 from the first would be lost. The addition therefore has to be
  // applied to the value in the file.
  first.Add("Coins", 25);   // a cash pickup in one game
  second.Add("Coins", 40);  // a mission reward in the other
  EXPECT_EQ(second.Get("Coins"), 165) << "the second game reads the sum it stored";
  EXPECT_EQ(PrefsStore(dir.path().string()).Get("Coins"), 165);

  // While the other game holds the lock an addition stays pending as an addition.
  RawDb other(StoreFile(dir.path()));
  second.SetBusyTimeout(0);
  other.Exec("BEGIN IMMEDIATE");
  // The raw connection does not compute a checksum, so it clears the old one. A row without a
  // checksum is read as it stands, while the old checksum would no longer fit the new value.
  other.Exec("UPDATE prefs SET value = value + 1000, checksum = NULL WHERE key = 'Coins'");
  EXPECT_THROW(second.Add("Coins", 5), StoreError);
  // The store adds to the last value it knew, 165 + 5, since it cannot see the other writer's
  // uncommitted 1000.
  EXPECT_EQ(second.Get("Coins"), 170);
  EXPECT_EQ(second.pending(), (std::map<std::string, int32_t>{{"Coins", 170}}));
  other.Exec("COMMIT");
  // The commit left 1165 in the file, and the pending 5 is added to that. Writing the 170 shown
  // before would have wiped out the other game's 1000.
  second.Flush();
  EXPECT_TRUE(second.pending().empty());
  EXPECT_EQ(second.Get("Coins"), 1170) << "the pending addition adds to what the other stored";
}

TEST(PrefsStoreAdd, SumsStopAtTheEndsOfThe32BitRange) {
  struct Case {
    const char* what;
    int32_t start;
    int64_t delta;
    int32_t expected;
  };
  // In the first case 2147483644 + 25 would be 2147483669, past the top, so the result stays at
  // 2147483647. The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit an int
  // before the minus is applied.
  const Case cases[] = {
      {"a cash pickup near the top", 2147483647 - 3, 25, 2147483647},
      {"a reward of a whole int on top", 2147483647, 2147483647, 2147483647},
      {"a spend below the bottom", -2147483647 - 1 + 10, -100, -2147483647 - 1},
      {"an addition far beyond 64-bit sums", 0, INT64_MAX, 2147483647},
      {"an ordinary change", 50, -20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    {
      PrefsStore store(dir.path().string());
      store.Set("Coins", c.start);
      store.Add("Coins", c.delta);
      EXPECT_EQ(store.Get("Coins"), c.expected);
      store.Add("Fresh", c.delta);  // a key never written adds to 0
      // The expected value goes through the same saturating sum, starting at 0: a delta of 25
      // gives 25, and INT64_MAX gives 2147483647.
      EXPECT_EQ(store.Get("Fresh"), cape::SaturatingAdd(0, c.delta));
    }
    PrefsStore again(dir.path().string());
    // The capped value is what was stored, not a wider sum cut down on reading, so reopening gives
    // the same number and no warning about its range.
    EXPECT_EQ(again.Get("Coins"), c.expected);
    EXPECT_TRUE(again.warnings().empty());
  }
}

TEST(PrefsStoreDamage, ARowThatFailsItsCheckReadsUnsetWithAWarningAndIsKept) {
  ScratchDir dir;
  {
    PrefsStore store(dir.path().string());
    store.Set("Coins", 1234);
    store.Set("level", 3);
  }
  struct Damage {
    const char* what;
    const char* sql;
    const char* key;  // the key that reads as unset afterwards
  };
  // The first statement flips bit 16 by arithmetic, as SQLite has no xor operator: 1234 has the
  // bit set, so it becomes 1234 - 16 = 1218. The second changes "s" to "r", two letters that
  // differ in one bit, so it shows that the check covers the key as well as the value.
  const Damage damages[] = {
      {"one bit of the value", "UPDATE prefs SET value = (value | 16) - (value & 16) WHERE key = 'Coins'", "Coins"},
      {"one bit of the key", "UPDATE prefs SET key = 'Coinr' WHERE key = 'Coins'", "Coinr"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Each kind of damage gets its own copy of the file, so the second does not start from the
    // results of the first.
    ScratchDir copy;
    fs::copy_file(StoreFile(dir.path()), StoreFile(copy.path()));
    std::string kept;
    {
      RawDb raw(StoreFile(copy.path()));
      // Leaving WAL mode makes the change go straight into the database file instead of a separate
      // log.
      raw.Exec(std::string("PRAGMA journal_mode=DELETE;") + d.sql);
      // Value and checksum are remembered together, to prove later that neither was touched. at(0)
      // throws if the row is not there, which would mean the damage was not planted.
      kept = raw.Column(std::string("SELECT value || '/' || checksum FROM prefs WHERE key = '") + d.key + "'").at(0);
    }
    PrefsStore store(copy.path().string());
    EXPECT_EQ(store.Get(d.key), 0);
    EXPECT_EQ(store.Get("level"), 3) << "the sound rows still read";
    ASSERT_EQ(store.warnings().size(), 1u);
    EXPECT_NE(store.warnings()[0].find(std::string("\"") + d.key + "\" fails its check"), std::string::npos) << store.warnings()[0];
    // Writing another key keeps the damaged row as it is, for a look at it later.
    store.Set("level", 4);
    RawDb raw(StoreFile(copy.path()));
    EXPECT_EQ(raw.Column(std::string("SELECT value || '/' || checksum FROM prefs WHERE key = '") + d.key + "'"),
              std::vector<std::string>{kept});
    // Once the game writes that key, the row is the game's again; an addition starts from unset.
    store.Add(d.key, 7);
    // The addition counts from 0 and not from the damaged number: for the first case the result is
    // 7, not 1218 + 7 = 1225.
    EXPECT_EQ(store.Get(d.key), 7);
    EXPECT_EQ(PrefsStore(copy.path().string()).Get(d.key), 7);
  }
}

TEST(PrefsStoreDamage, AStoreFromBeforeRowChecksReadsAsItIsAndGainsChecksAsItIsWritten) {
  ScratchDir dir;
  // This table has no checksum column at all, so opening the store must cope with the older shape.
  PlantDb(dir.path(), std::string(kPlainTable) + "INSERT INTO prefs VALUES ('Coins', 500), ('level', 2);");
  {
    PrefsStore store(dir.path().string());
    EXPECT_TRUE(store.warnings().empty());
    EXPECT_EQ(store.All(), (std::map<std::string, int32_t>{{"Coins", 500}, {"level", 2}}));
    // Writing one of the two keys is enough to show that checks arrive row by row and not all at
    // once on opening.
    store.Add("Coins", 10);
  }
  RawDb raw(StoreFile(dir.path()));
  // The last figure is 1 where the checksum is NULL. "Coins" was written, 500 + 10, and has a
  // checksum, while "level" was left alone and still has none.
  EXPECT_EQ(raw.Column("SELECT key || '=' || value || ' ' || (checksum IS NULL) FROM prefs ORDER BY key"),
            (std::vector<std::string>{"Coins=510 0", "level=2 1"}));
  PrefsStore again(dir.path().string());
  EXPECT_TRUE(again.warnings().empty());
  EXPECT_EQ(again.All(), (std::map<std::string, int32_t>{{"Coins", 510}, {"level", 2}}));
}

TEST(PrefsStoreDamage, AFileTooShortToBeAStoreIsRefusedAndAnEmptyOneIsSaidToBeNew) {
  // The second text is the start of a real SQLite header but only 15 bytes long; the header string
  // has 16, with a NUL at the end.
  for (const char* bytes : {"x", "SQLite format 3"}) {
    SCOPED_TRACE(bytes);
    ScratchDir dir;
    WriteBytes(StoreFile(dir.path()), bytes);
    try {
      PrefsStore store(dir.path().string());
      ADD_FAILURE() << "a short file was taken as a store";
    } catch (const StoreError& e) {
      // The kind lets a caller tell damage from other failures without searching the message text.
      EXPECT_EQ(e.kind(), StoreError::kDamaged);
      EXPECT_NE(std::string(e.what()).find("is not a SQLite database (it holds only"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(StoreFile(dir.path())), bytes);
  }
  ScratchDir dir;
  WriteBytes(StoreFile(dir.path()), "");
  PrefsStore store(dir.path().string());
  // An empty file opens as a new store, but not silently: if it once held values, the warning is
  // the one sign that they are gone.
  ASSERT_EQ(store.warnings().size(), 1u);
  EXPECT_NE(store.warnings()[0].find("was an empty file"), std::string::npos) << store.warnings()[0];
}

TEST(PrefsStorePending, AStoreOnAFullDiskOpensWithItsValuesAndKeepsWritesPending) {
  ScratchDir dir;
  {
    PrefsStore store(dir.path().string());
    store.Set("Coins", 5);
    store.Set("level", 2);
  }
  ASSERT_FALSE(fs::exists(StoreFile(dir.path()).string() + "-wal")) << "closing folds the log into the file";
  const std::string before = ReadBytes(StoreFile(dir.path()));
  {
    // No room even for the -shm index the log needs.
    auto full = std::make_unique<FileSizeLimit>(0);
    PrefsStore store(dir.path().string());
    EXPECT_EQ(store.All(), (std::map<std::string, int32_t>{{"Coins", 5}, {"level", 2}}));
    ASSERT_EQ(store.warnings().size(), 1u);
    EXPECT_NE(store.warnings()[0].find("cannot be written"), std::string::npos) << store.warnings()[0];
    EXPECT_NE(store.warnings()[0].find("keeps every change pending"), std::string::npos) << store.warnings()[0];
    EXPECT_FALSE(fs::exists(StoreFile(dir.path()).string() + "-shm")) << "the failed attempt's index is gone";
    // The addition fails to reach the file but counts in memory, 5 + 3 = 8, and the file's bytes
    // stay as they were.
    EXPECT_THROW(store.Add("Coins", 3), StoreError);
    EXPECT_EQ(store.Get("Coins"), 8);
    EXPECT_EQ(store.pending(), (std::map<std::string, int32_t>{{"Coins", 8}}));
    EXPECT_EQ(ReadBytes(StoreFile(dir.path())), before);
    // Room again: the next flush stores what is pending.
    full.reset();
    // The same object recovers without being reopened, so a game can go on and store its values
    // once space is free.
    store.Flush();
    EXPECT_TRUE(store.pending().empty());
  }
  EXPECT_EQ(PrefsStore(dir.path().string()).Get("Coins"), 8);
}

TEST(PrefsStorePending, AReadOnlyStoreOrFolderIsSaidToBeUnwritable) {
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not stop root";
  struct Case {
    const char* what;
    bool folder;
    const char* said;
  };
  for (const Case& c : {Case{"read-only file", false, "the file is read-only"}, Case{"read-only folder", true, "is read-only"}}) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    { PrefsStore(dir.path().string()).Set("Coins", 5); }
    const fs::path target = c.folder ? dir.path() : StoreFile(dir.path());
    // Write permission is taken from owner, group and others, of either the file or its folder. A
    // read-only folder matters too, because SQLite creates its extra files beside the database.
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    {
      PrefsStore store(dir.path().string());
      // Not being able to write is no reason to refuse the store: it opens, reads its value and
      // says in one warning why changes will not be stored.
      EXPECT_EQ(store.Get("Coins"), 5);
      ASSERT_EQ(store.warnings().size(), 1u);
      EXPECT_NE(store.warnings()[0].find(std::string("cannot be written (")), std::string::npos) << store.warnings()[0];
      EXPECT_NE(store.warnings()[0].find(c.said), std::string::npos) << store.warnings()[0];
      EXPECT_THROW(store.Set("Coins", 6), StoreError);
      EXPECT_EQ(store.Get("Coins"), 6);
    }
    // Given back so that the scratch folder can be emptied when the round ends; files cannot be
    // removed from a folder without write permission.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
  }
  ScratchDir dir;
  // This folder has never held a store, so there are no values to offer. Here the constructor
  // throws, whereas an existing store that cannot be written opens with a warning.
  const fs::path folder = dir.path() / "locked";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  try {
    PrefsStore store(folder.string());
    ADD_FAILURE() << "made a store in a read-only folder";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be created: its folder " + folder.string() + " is read-only"), std::string::npos)
        << e.what();
  }
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
