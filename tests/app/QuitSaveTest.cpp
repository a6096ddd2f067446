// The last try to store saved values at quit, and the one notice when they cannot be stored.
#include "platform/app/QuitSave.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/render/RenderSystem.h"
#include "platform/render/UiDrawList.h"
#include "platform/storage/SavedValues.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// What the overlay painters draw over a frame of 960 x 540.
std::size_t OverlayVertices(Engine& engine) {
  UiDrawList list(960, 540);
  engine.GetSystem<RenderSystem>()->PaintOverlay(list);
  // The tests compare this count with an earlier one, so they need not know what the notice looks
  // like.
  return list.vertices().size();
}

// Counts lines, not occurrences: a line that holds the text twice still adds one.
int LinesWith(const Log& log, const std::string& text) {
  int n = 0;
  for (const std::string& l : log.lines()) n += l.find(text) != std::string::npos;
  return n;
}

TEST(QuitSaveTest, SaysOnceThatValuesAreNotStoredAndHoldsTheWindowUntilTheyAre) {
  test::TempAssets dir;
  test::SceneTestContext world;
  SavedValues& saved = SavedValues::Current();
  saved.Open(dir.dir);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(saved.store()->path().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, not at the first write, so this second
  // connection blocks the store until it commits.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Must come after the lock is taken. With the store free, the value would be stored right away
  // and nothing would be pending, as in the test below.
  saved.Set("Coins", 40);

  QuitSave quit(world.engine);
  // Taken before the first HoldWindow, so any growth in the count comes from the notice.
  const std::size_t before = OverlayVertices(world.engine);
  EXPECT_TRUE(quit.HoldWindow());
  EXPECT_TRUE(quit.noticeShown());
  EXPECT_EQ(quit.notice(), "1 saved value was not stored: database is locked");
  EXPECT_GT(OverlayVertices(world.engine), before);
  EXPECT_TRUE(quit.HoldWindow());
  // By now the store has been refused to three calls in a row, yet the log below holds the line
  // only once.
  EXPECT_FALSE(quit.Store());
  EXPECT_EQ(LinesWith(world.engine.log(), "saved values not stored at quit: \"Coins\""), 1);

  // Stored while the window waits: it may close, and the notice goes.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Store is not called between the commit and this line, so HoldWindow has to try the store again
  // itself before it lets the window go.
  EXPECT_FALSE(quit.HoldWindow());
  EXPECT_EQ(OverlayVertices(world.engine), before);
  // A new PrefsStore on the same folder reads what is on disk, not what SavedValues holds in
  // memory.
  EXPECT_EQ(PrefsStore(dir.dir).Get("Coins"), 40);
  EXPECT_EQ(LinesWith(world.engine.log(), "saved values stored after all"), 1);
}

TEST(QuitSaveTest, NothingPendingClosesAtOnceAndSaysNothing) {
  test::TempAssets dir;
  test::SceneTestContext world;
  SavedValues::Current().Open(dir.dir);
  SavedValues::Current().Set("Coins", 1);
  QuitSave quit(world.engine);
  // Drops the lines that the setup may have logged, so the check for an empty log covers only the
  // quit.
  world.engine.log().Clear();
  EXPECT_FALSE(quit.HoldWindow());
  EXPECT_TRUE(quit.Store());
  EXPECT_FALSE(quit.noticeShown());
  EXPECT_TRUE(world.engine.log().lines().empty());
}

}  // namespace
}  // namespace cape
