#pragma once
// A repeating countdown that shows a small clock in the last seconds of each period. What the
// clock appearing leads to (an interstitial, for example) is bound in the scene data.
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace cape {

class TimerAds : public Component {
  CAPE_COMPONENT(TimerAds)
public:
  float totaltime = 240;      // seconds in one period
  float timeRemaining = 240;  // seconds left in the period
  bool timerIsRunning = false;
  Ref<Text> timeText;         // the clock
  Ref<GameObject> Timer;      // the clock's panel

  // The clock's text for `seconds` left: "mm:ss" of seconds + 1.
  static std::string FormatTime(float seconds);

  void Start() override;
  void Update() override;

private:
  void DisplayTime(float seconds);
  Routine ResetTimer();
};

}  // namespace cape
