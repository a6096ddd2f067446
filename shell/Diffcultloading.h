#pragma once
// The difficulty loading screen, opened after a game mode is chosen: three steps of 2.5 s, then
// the scene at build index 5.
#include "shell/ProgressScreen.h"

namespace cape {

class Diffcultloading : public ProgressScreen {
  CAPE_COMPONENT(Diffcultloading)
public:
  void Start() override { BeginTimedRun(); }

protected:
  float StepSeconds() const override { return 2.5f; }
  int TargetScene() const override { return 5; }
};

}  // namespace cape
