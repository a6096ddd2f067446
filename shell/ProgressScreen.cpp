/*
 * Drives a progress bar in two phases: Delay adds timed steps, then LoadLevel starts Waitformain,
 * which follows the real load. Subclasses supply the step time, the target scene and whether to
 * ask for an ad.
 */
#include "shell/ProgressScreen.h"

#include <algorithm>
#include <cmath>

#include "ads/MyAdsManager.h"

namespace cape {

namespace {
constexpr int kSteps = 3;
constexpr float kStepFill = 0.2f;

std::string Percent(int n) { return std::to_string(n) + "%"; }
}  // namespace

void ProgressScreen::BeginTimedRun() {
  if (loadingText) loadingText->text = "0%";
  StartCoroutine(Delay());
}

void ProgressScreen::LoadLevel(int sceneIndex) { StartCoroutine(Waitformain(sceneIndex)); }

Routine ProgressScreen::Delay() {
  counter = 0;
  for (;;) {
    co_await WaitForSeconds(StepSeconds());
    if (slider) {
      // From an empty bar the three steps show 20%, 40% and 60%; a different starting fill shifts
      // them all.
      slider->setFillAmount(slider->fillAmount() + kStepFill);
      // Rounded to the nearest whole number, halves to the even neighbour.
      if (loadingText) loadingText->text = Percent(static_cast<int>(std::nearbyint(slider->fillAmount() * 100)));
    }
    if (++counter == kSteps) {
      LoadLevel(TargetScene());
      co_return;
    }
  }
}

Routine ProgressScreen::Waitformain(int sceneIndex) {
  if (LoadingScreen) LoadingScreen->SetActive(true);
  operation_ = Engine::Current().scenes().LoadSceneAsync(sceneIndex);
  if (AsksForInterstitial())
    if (MyAdsManager* ads = MyAdsManager::Instance()) ads->ShowInterstitialAds();
  while (operation_ && !operation_->isDone) {
    // Progress of 0.9 already counts as full, so 0.45 shows 50%. The fill is replaced here, not
    // added to the timed steps.
    const float fill = std::clamp(operation_->progress / 0.9f, 0.0f, 1.0f);
    if (slider) slider->setFillAmount(fill);
    if (loadingText) loadingText->text = Percent(static_cast<int>(std::floor(fill * 100)));
    co_await NextFrame();
  }
}

}  // namespace cape
