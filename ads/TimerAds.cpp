#include "ads/TimerAds.h"

#include <cmath>
#include <cstdio>

namespace cape {

CAPE_REGISTER(TimerAds) {
  b.field("totaltime", &TimerAds::totaltime);
  b.field("timeRemaining", &TimerAds::timeRemaining);
  b.field("timerIsRunning", &TimerAds::timerIsRunning);
  b.field("timeText", &TimerAds::timeText);
  b.field("Timer", &TimerAds::Timer);
}

namespace {
// The clock shows in the last this many seconds of the default period.
constexpr float kClockSeconds = 5;
constexpr float kDefaultPeriod = 240;
constexpr float kPauseSeconds = 10;
}  // namespace

std::string TimerAds::FormatTime(float seconds) {
  const float t = seconds + 1;
  const float minutes = std::floor(t / 60);
  const float secs = std::floor(std::fmod(t, 60.0f));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02.0f:%02.0f", minutes, secs);
  return buf;
}

void TimerAds::Start() {
  timerIsRunning = true;
  timeRemaining = totaltime;
}

void TimerAds::Update() {
  if (!timerIsRunning) return;
  // The threshold is fixed against the default period: a shorter period never shows the clock.
  if (timeRemaining < totaltime - (kDefaultPeriod - kClockSeconds)) {
    if (Timer) Timer->SetActive(true);
    DisplayTime(timeRemaining);
  }
  if (timeRemaining > 0) {
    timeRemaining -= Time::deltaTime();
  } else {
    Log::Info("Time has run out!");
    timeRemaining = 0;
    timerIsRunning = false;
    // Switched off during its pause, the timer goes on with the pause when it is back.
    StartPausableCoroutine(ResetTimer());
  }
}

void TimerAds::DisplayTime(float seconds) {
  if (timeText) timeText->text = FormatTime(seconds);
}

Routine TimerAds::ResetTimer() {
  if (Timer) Timer->SetActive(false);
  Log::Info("Resetting Time");
  co_await WaitForSeconds(kPauseSeconds);
  timerIsRunning = true;
  timeRemaining = totaltime;
}

}  // namespace cape
