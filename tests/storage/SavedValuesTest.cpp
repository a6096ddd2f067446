// The running game's saved values: a write the store cannot take now is kept, read back as
// written, retried every frame, and stored once the store can take it.
#include "platform/storage/SavedValues.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// A second connection to the store, as another copy of the game would have.
class OtherWriter {
public:
  explicit OtherWriter(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~OtherWriter() { sqlite3_close(db_); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }

private:
  sqlite3* db_ = nullptr;
};

int LinesWith(const Log& log, const std::string& text) {
  int n = 0;
  for (const std::string& l : log.lines()) n += l.find(text) != std::string::npos;
  return n;
}

TEST(SavedValuesTest, AWriteBlockedByAnotherWriterIsRetriedEachFrameUntilStored) {
  test::TempAssets dir;  // the save folder
  test::SceneTestContext world;
  SavedValues& saved = SavedValues::Current();
  saved.Open(dir.dir);
  saved.Set("Coins", 10);
  OtherWriter other(saved.store()->path());
  other.Exec("BEGIN IMMEDIATE");

  saved.Set("Coins", 25);
  saved.Set("Coins", 30);
  saved.Set("FirstRun", 1);
  EXPECT_EQ(saved.Get("Coins"), 30);
  EXPECT_EQ(saved.All(), (std::map<std::string, std::int32_t>{{"Coins", 30}, {"FirstRun", 1}}));
  EXPECT_EQ(saved.Stored(), (std::map<std::string, std::int32_t>{{"Coins", 10}}));
  EXPECT_EQ(saved.pending(), (std::map<std::string, std::int32_t>{{"Coins", 30}, {"FirstRun", 1}}));
  world.Step(5);
  EXPECT_EQ(saved.pending().size(), 2u);
  // Said once per key, not once per write or per retry.
  EXPECT_EQ(LinesWith(world.engine.log(), "cannot store \"Coins\" now"), 1);
  EXPECT_EQ(LinesWith(world.engine.log(), "cannot store \"FirstRun\" now"), 1);

  other.Exec("COMMIT");
  world.Step();
  EXPECT_TRUE(saved.pending().empty());
  EXPECT_EQ(saved.Stored(), saved.All());
  EXPECT_EQ(LinesWith(world.engine.log(), "saved values stored"), 1);
  PrefsStore reopened(dir.dir);
  EXPECT_EQ(reopened.Get("Coins"), 30);
  EXPECT_EQ(reopened.Get("FirstRun"), 1);
}

TEST(SavedValuesTest, AForeignValueIsWarnedOfOnceAtOpen) {
  test::TempAssets dir;
  {
    OtherWriter plant(dir.dir + "/prefs.sqlite3");
    plant.Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
               "INSERT INTO prefs VALUES ('Coins', 'many'), ('audio', 1);");
  }
  test::SceneTestContext world;
  SavedValues& saved = SavedValues::Current();
  saved.Open(dir.dir);  // does not throw: the game starts
  EXPECT_EQ(saved.Get("Coins"), 0);
  EXPECT_EQ(saved.Get("audio"), 1);
  EXPECT_EQ(LinesWith(world.engine.log(), "key \"Coins\" holds text"), 1);
  EXPECT_EQ(world.engine.log().lines().size(), 1u);
}

TEST(SavedValuesTest, FlushWaitsForALockUpToItsTimeAndSaysWhy) {
  test::TempAssets dir;
  test::SceneTestContext world;
  SavedValues& saved = SavedValues::Current();
  saved.Open(dir.dir);
  OtherWriter other(saved.store()->path());
  other.Exec("BEGIN IMMEDIATE");
  saved.Set("PTC", 1);
  std::string why;
  EXPECT_FALSE(saved.Flush(10, &why));
  EXPECT_NE(why.find("database is locked"), std::string::npos) << why;
  other.Exec("COMMIT");
  EXPECT_TRUE(saved.Flush(10, &why));
  EXPECT_TRUE(saved.pending().empty());
}

}  // namespace
}  // namespace cape
