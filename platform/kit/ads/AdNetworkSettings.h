#pragma once
// How a local ad network behaves: its delays, whether it fills requests, and how long a
// full-screen ad keeps the player. Tests and scene data change these to make ads late or fail.
#include <string>

namespace cape {

struct AdNetworkSettings {
  float initSeconds = 0.2f;          // from Initialize to its completion, real seconds
  float loadSeconds = 0.5f;          // from a load request to its loaded or failed event
  bool fill = true;                  // false: every load fails with `failMessage`
  std::string failMessage = "No fill";
  float closableAfterSeconds = 3;    // a full-screen ad's close button appears after this
  float rewardAfterSeconds = 5;      // a rewarded ad pays once it has been watched this long
  float autoCloseSeconds = -1;       // > 0: the ad closes by itself after this (unattended runs)
};

}  // namespace cape
