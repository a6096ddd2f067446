// A whole run of the game against a save store it cannot write to, or one holding a value of
// another type: the game runs, and the dump and the log tell what was stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/app/Runner.h"
#include "platform/data/Codecs.h"
#include "platform/storage/PrefsStore.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

class Connection {
public:
  explicit Connection(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~Connection() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  std::string Value(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    std::string out = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    return out;
  }

private:
  sqlite3* db_ = nullptr;
};

// A game with a scene whose game manager writes "audio" and "FirstRun" at its first start.
struct SmallGame {
  SmallGame() {
    assets.WriteProject({"A"});
    assets.Write("scenes/A.json", R"({"objects": [{"name": "Prefs", "components": [{"type": "PlayerPrefsManager"}]},
      {"name": "GameManager", "components": [{"type": "GameManager"}]}]})");
    save = assets.dir + "/save";
    PrefsStore{save};  // an empty store, so another connection can hold its lock
  }
  // Runs three frames; the exit status must be `status` (kExitNotStored while values stay pending).
  Json Run(int status = 0) {
    RunnerOptions o;
    o.headless = true;
    o.frames = 3;
    o.assets = assets.dir;
    o.saveDir = save;
    o.dump = assets.dir + "/dump.json";
    EXPECT_EQ(RunGame(o, "capecity"), status);
    std::ifstream in(o.dump);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
  static int LinesWith(const Json& dump, const std::string& text) {
    int n = 0;
    for (const auto& l : dump["log"]) n += l.get<std::string>().find(text) != std::string::npos;
    return n;
  }
  test::TempAssets assets;
  std::string save;
};

TEST(RunnerSaveTest, ValuesThatCouldNotBeStoredAreShownAsPendingAndSaidOnceAtQuit) {
  SmallGame game;
  Connection other(game.save + "/prefs.sqlite3");
  other.Exec("BEGIN IMMEDIATE");  // another copy of the game is writing, and stays so
  // The run completes, writes its dump, and ends with a status a launcher or script can see.
  const Json dump = game.Run(kExitNotStored);
  EXPECT_EQ(dump["prefs"], Json::object()) << dump["prefs"];
  EXPECT_EQ(dump["pendingPrefs"], (Json{{"FirstRun", 1}, {"audio", 1}}));
  EXPECT_EQ(SmallGame::LinesWith(dump, "saved values not stored at quit: \"FirstRun\", \"audio\": "), 1);
  EXPECT_EQ(SmallGame::LinesWith(dump, "database is locked"), 3);  // each key once, then the quit
  other.Exec("COMMIT");
  EXPECT_EQ(other.Value("SELECT count(*) FROM prefs"), "0");

  // Without the other writer the next run stores them, and the dump shows them stored.
  const Json next = game.Run();
  EXPECT_EQ(next["prefs"], (Json{{"FirstRun", 1}, {"audio", 1}}));
  EXPECT_EQ(next["pendingPrefs"], Json::object());
  EXPECT_EQ(SmallGame::LinesWith(next, "not stored"), 0);
}

TEST(RunnerSaveTest, AValueOfAnotherTypeDoesNotStopTheGame) {
  SmallGame game;
  {
    Connection plant(game.save + "/prefs.sqlite3");
    plant.Exec("DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
               "INSERT INTO prefs VALUES ('Coins', 'lots'), ('PTC', 1);");
  }
  const Json dump = game.Run();
  EXPECT_EQ(dump["prefs"], (Json{{"FirstRun", 1}, {"PTC", 1}, {"audio", 1}}));
  EXPECT_EQ(SmallGame::LinesWith(dump, "key \"Coins\" holds text; it reads as 0"), 1);
  Connection check(game.save + "/prefs.sqlite3");
  EXPECT_EQ(check.Value("SELECT value FROM prefs WHERE key = 'Coins'"), "lots");
}

// A damaged store does not stop the game: it is kept aside, byte for byte, under a name that
// says so, the run plays on a new store, and the message names the kept file.
TEST(RunnerSaveTest, ADamagedStoreIsKeptAsideAndTheGamePlaysOnANewOne) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string garbage;
  for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251);
  const Case cases[] = {{"not a database", garbage}, {"a single byte", "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallGame game;
    {
      std::ofstream out(game.save + "/prefs.sqlite3", std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    const Json dump = game.Run();
    std::string kept;
    for (const auto& entry : std::filesystem::directory_iterator(game.save)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("prefs-damaged-", 0) == 0 && entry.path().extension() == ".sqlite3") kept = entry.path().string();
    }
    ASSERT_FALSE(kept.empty()) << "no kept file";
    std::ifstream in(kept, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), c.bytes) << "the kept file changed";
    EXPECT_EQ(SmallGame::LinesWith(dump, "it is kept, unchanged, as " + kept + ", and the game plays on a new store"), 1);
    // The new store holds what the run wrote.
    EXPECT_EQ(dump["prefs"], (Json{{"FirstRun", 1}, {"audio", 1}}));
    EXPECT_EQ(PrefsStore(game.save).Get("FirstRun"), 1);
  }
}

}  // namespace
}  // namespace cape
