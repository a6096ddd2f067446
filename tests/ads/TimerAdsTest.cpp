// The ad countdown: its clock in the last five seconds, and the ten-second pause between periods.
#include <gtest/gtest.h>

#include "ads/TimerAds.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

TEST(TimerAdsTest, TheClockReadsTheSecondsLeftPlusOne) {
  // One second is added and the fraction dropped: 4.5 becomes 5.5 and reads 00:05, 59.5 becomes
  // 60.5 and carries over to 01:00.
  struct Case {
    float left;
    const char* text;
  } cases[] = {{4.5f, "00:05"}, {0.2f, "00:01"}, {0.0f, "00:01"}, {59.5f, "01:00"}, {125.0f, "02:06"}};
  for (const Case& c : cases) EXPECT_EQ(TimerAds::FormatTime(c.left), c.text) << c.left;
}

struct TimerWorld {
  explicit TimerWorld(float total = 240) {
    panel = world.Spawn("Timer");
    panel->SetActive(false);
    GameObject* o = world.Spawn("Clock");
    clock = world.Add<Text>(o);
    timer = world.SpawnWith<TimerAds>("Ads");
    timer->totaltime = total;
    timer->Timer = panel;
    timer->timeText = clock;
  }
  // Counts whole-line matches since the world began, so an unchanged count later means the event
  // did not happen again.
  int Logged(const std::string& line) {
    const auto& l = world.engine.log().lines();
    return static_cast<int>(std::count(l.begin(), l.end(), line));
  }
  // 0.25 has an exact binary form, so repeated subtraction gathers no rounding error.
  test::SceneTestContext world{0.25f};  // quarter-second frames: the countdown steps exactly
  GameObject* panel;
  Text* clock;
  TimerAds* timer;
};

TEST(TimerAdsTest, CountsDownShowsTheClockAtTheEndAndStartsAgainTenSecondsLater) {
  TimerWorld w;
  w.world.RunSeconds(235);
  EXPECT_TRUE(w.timer->timerIsRunning);
  EXPECT_FALSE(w.panel->activeSelf());  // 5.25 s left at the last update: still hidden
  // Two more frames take 5.25 down to 4.75, which the clock rounds to five.
  w.world.RunSeconds(0.5f);             // 4.75 s left shown
  EXPECT_TRUE(w.panel->activeSelf());
  EXPECT_EQ(w.clock->text, "00:05");
  // Twenty frames: nineteen use up the 4.75 s and the last one finds nothing left.
  w.world.RunSeconds(5);  // reaches 0, then runs out
  EXPECT_EQ(w.Logged("Time has run out!"), 1);
  EXPECT_EQ(w.Logged("Resetting Time"), 1);
  EXPECT_FALSE(w.timer->timerIsRunning);
  EXPECT_FALSE(w.panel->activeSelf());
  EXPECT_EQ(w.timer->timeRemaining, 0);
  w.world.RunSeconds(9);
  EXPECT_FALSE(w.timer->timerIsRunning);
  // Now 10.5 s into the pause, so the new period has lost only a few frames and still has over 239
  // s left.
  w.world.RunSeconds(1.5f);
  EXPECT_TRUE(w.timer->timerIsRunning);
  EXPECT_GT(w.timer->timeRemaining, 239);
  EXPECT_EQ(w.Logged("Time has run out!"), 1);
}

// Switched off during its ten-second pause, the timer carries on with the pause once it is
// back, and then counts down again: it does not stop for good.
TEST(TimerAdsTest, SwitchedOffDuringThePauseItGoesOnWhenBack) {
  TimerWorld w;
  w.world.RunSeconds(241);  // run out, 1 s into the pause
  ASSERT_EQ(w.Logged("Resetting Time"), 1);
  ASSERT_FALSE(w.timer->timerIsRunning);
  w.timer->gameObject().SetActive(false);
  w.world.RunSeconds(30);
  w.timer->gameObject().SetActive(true);
  w.world.RunSeconds(8.5f);
  EXPECT_FALSE(w.timer->timerIsRunning) << "0.5 s of the pause still to go";
  w.world.RunSeconds(1);
  EXPECT_TRUE(w.timer->timerIsRunning);
  EXPECT_GT(w.timer->timeRemaining, 239);
}

TEST(TimerAdsTest, APeriodOf235SecondsOrLessNeverShowsTheClock) {
  TimerWorld w(235);
  // Past the end of the 235 s period but still inside the ten-second pause, so exactly one run-out
  // is logged.
  w.world.RunSeconds(240);
  EXPECT_EQ(w.Logged("Time has run out!"), 1);
  EXPECT_EQ(w.clock->text, "");
  EXPECT_FALSE(w.panel->activeSelf());
}

}  // namespace
}  // namespace cape
