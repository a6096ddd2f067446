#include "platform/kit/ads/AdNetworks.h"

#include <thread>

#include "platform/kit/ads/AdOverlay.h"

namespace cape {

namespace {
[[maybe_unused]] const bool registered = [] {
  // After input and UI events, before every component of the frame.
  RegisterSystemFactory(-60, typeid(AdNetworks), [] { return std::make_unique<AdNetworks>(); });
  return true;
}();
}  // namespace

AdNetworks& AdNetworks::Current() {
  AdNetworks* s = Engine::Current().GetSystem<AdNetworks>();
  if (!s) s = static_cast<AdNetworks*>(Engine::Current().AddSystem(std::make_unique<AdNetworks>()));
  return *s;
}

void AdNetworks::RunOnMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  queued_.push_back(std::move(fn));
}

void AdNetworks::After(float seconds, std::function<void()> fn) {
  timers_.push_back({now() + seconds, std::move(fn)});
}

void AdNetworks::RunOnWorkerThread(const std::function<void()>& fn) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  fn();  // the browser build has no threads: the work still reaches the main thread by the queue
#else
  std::thread worker(fn);
  // Joining blocks the caller, so fn must not wait for work that only a later frame would run.
  worker.join();
#endif
}

double AdNetworks::now() const { return Engine::Current().time().unscaledTime; }

std::string AdNetworks::NextHousePicture(const std::string& fallback) {
  if (housePictures.empty()) return fallback;
  // Full-screen and native ads share this counter; with three pictures the indices run 0, 1, 2, 0.
  return housePictures[nextHousePicture_++ % housePictures.size()];
}

bool AdNetworks::ShowFullScreen(FullScreenAd ad) {
  if (showing_) return false;
  current_ = std::move(ad);
  current_.picture = NextHousePicture(current_.picture);
  showing_ = true;
  rewardPaid_ = false;
  shownAt_ = now();
  // It may stay up across the scene change already under way (a loading screen shows it as the
  // next scene loads), but not across a later one.
  const SceneManager& scenes = Engine::Current().scenes();
  lastSceneChange_ = scenes.sceneChanges() + (scenes.loading() ? 1 : 0);
  AdOverlay* o = AdOverlay::CreateFullScreen(current_.title, current_.picture, [this] { CloseFullScreen(); });
  o->SetSecondsLeft(current_.settings ? current_.settings->closableAfterSeconds : 0);
  overlay_ = &o->gameObject();
  return true;
}

bool AdNetworks::fullScreenClosable() const {
  if (!showing_) return false;
  const float after = current_.settings ? current_.settings->closableAfterSeconds : 0;
  return now() - shownAt_ >= after;
}

void AdNetworks::CloseFullScreen(bool force) {
  if (!showing_ || (!force && !fullScreenClosable())) return;
  showing_ = false;
  if (overlay_) Engine::Current().Destroy(overlay_.get());
  overlay_ = nullptr;
  // The state is cleared before the callback, so onClosed can open the next ad at once.
  FullScreenAd ad = std::move(current_);
  current_ = FullScreenAd{};
  if (ad.onClosed) ad.onClosed(rewardPaid_);
}

void AdNetworks::FrameBegin() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    work.swap(queued_);
  }
  for (auto& fn : work) fn();

  // Timers in the order they fall due; a timer may add more.
  for (;;) {
    const double t = now();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->at <= t && (due == timers_.end() || it->at < due->at)) due = it;
    if (due == timers_.end()) break;
    auto fn = std::move(due->fn);
    timers_.erase(due);
    fn();
  }

  if (!showing_) return;
  // The player left the scene the ad was shown in (restart, main menu): it ends with it.
  if (Engine::Current().scenes().sceneChanges() > lastSceneChange_) {
    CloseFullScreen(true);
    return;
  }
  const double watched = now() - shownAt_;
  const AdNetworkSettings& s = current_.settings ? *current_.settings : admob;
  if (current_.rewarded && !rewardPaid_ && watched >= s.rewardAfterSeconds) {
    rewardPaid_ = true;
    if (current_.onReward) current_.onReward();
  }
  if (overlay_) {
    if (AdOverlay* o = overlay_->GetComponent<AdOverlay>()) {
      o->SetSecondsLeft(static_cast<float>(s.closableAfterSeconds - watched));
      if (fullScreenClosable() && !o->closable) o->SetClosable(true);
    }
  }
  if (s.autoCloseSeconds > 0 && watched >= s.autoCloseSeconds) CloseFullScreen(true);
}

}  // namespace cape
