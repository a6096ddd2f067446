#pragma once
// The level loading screen, opened by a level button: three steps of 2.5 s, then the gameplay
// scene (build index 7); it asks the ad manager for an interstitial as the load begins.
#include "shell/ProgressScreen.h"

namespace cape {

class Loading : public ProgressScreen {
  CAPE_COMPONENT(Loading)
public:
  void Start() override { BeginTimedRun(); }

protected:
  float StepSeconds() const override { return 2.5f; }
  int TargetScene() const override { return 7; }
  bool AsksForInterstitial() const override { return true; }
};

}  // namespace cape
