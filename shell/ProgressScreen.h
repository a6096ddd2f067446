#pragma once
// What the start-up, difficulty and level loading screens share: a run of three timed steps
// that each add 0.2 to the bar, then an asynchronous load of the next scene during which the bar
// shows the real progress. The percentage is a whole number followed by "%".
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cape {

class ProgressScreen : public Component {
public:
  Ref<GameObject> LoadingScreen;  // shown when the load begins
  Ref<Image> slider;              // the bar (fill 0..1); its starting fill is scene data
  Ref<Text> loadingText;          // the percentage

  // Starts the asynchronous load (Waitformain) of build index `sceneIndex`.
  void LoadLevel(int sceneIndex);

  template <class T> static void RegisterShared(TypeBuilder<T>& b) {
    b.field("LoadingScreen", static_cast<Ref<GameObject> T::*>(&ProgressScreen::LoadingScreen));
    b.field("slider", static_cast<Ref<Image> T::*>(&ProgressScreen::slider));
    b.field("loadingText", static_cast<Ref<Text> T::*>(&ProgressScreen::loadingText));
    b.state("counter", static_cast<int T::*>(&ProgressScreen::counter));
    b.op("LoadLevel", static_cast<void (T::*)(int)>(&ProgressScreen::LoadLevel));
  }

protected:
  // The screen's own values.
  virtual float StepSeconds() const = 0;
  virtual int TargetScene() const = 0;
  virtual bool AsksForInterstitial() const { return false; }
  // Sets the text to "0%" and starts the timed run.
  void BeginTimedRun();

  int counter = 0;  // steps of the timed run so far

private:
  Routine Delay();
  Routine Waitformain(int sceneIndex);
  std::shared_ptr<AsyncOperation> operation_;
};

}  // namespace cape
