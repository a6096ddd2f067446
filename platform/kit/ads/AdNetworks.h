#pragma once
// The local ad service behind both networks: the networks' settings, their timers (real time,
// so ads run on while the game is paused), the queue of work handed to the main thread, and the
// one full-screen house ad that may be on screen. Nothing here contacts a network.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kit/ads/AdNetworkSettings.h"

namespace cape {

class AdOverlay;

// What a full-screen ad shows and whom it tells.
struct FullScreenAd {
  std::string network;              // "Admob" or "Vidnet"
  std::string title;                // headline of the house ad
  std::string picture;              // texture name of its creative
  bool rewarded = false;
  const AdNetworkSettings* settings = nullptr;
  std::function<void()> onReward;   // once, when watched long enough (rewarded only)
  std::function<void(bool completed)> onClosed;  // completed: a rewarded ad paid before closing
};

class AdNetworks : public EngineSystem {
public:
  // The current engine's service.
  static AdNetworks& Current();

  AdNetworkSettings admob;
  AdNetworkSettings vidnet;
  // Picture files (under assets/) that the house ads' creatives show in turn; empty: each
  // creative is a plain poster with its name.
  std::vector<std::string> housePictures;
  // The next of `housePictures`, or `fallback` when there are none.
  std::string NextHousePicture(const std::string& fallback);

  // Thread-safe: `fn` runs on the main thread at the start of the next frame.
  void RunOnMainThread(std::function<void()> fn);
  // Main thread only: `fn` runs once `seconds` of real time have passed.
  void After(float seconds, std::function<void()> fn);
  // Runs `fn` on a worker thread and waits for it, so that what it queues lands in a known frame.
  static void RunOnWorkerThread(const std::function<void()>& fn);

  // Puts a full-screen ad over the game; false when one is already showing.
  bool ShowFullScreen(FullScreenAd ad);
  bool fullScreenShowing() const { return showing_; }
  bool fullScreenClosable() const;
  const FullScreenAd* fullScreen() const { return showing_ ? &current_ : nullptr; }
  // The close button: closes the ad once it is closable (or when forced).
  void CloseFullScreen(bool force = false);

  // What the networks hold for this engine (read by tests and the networks themselves).
  bool admobInitialized = false;
  bool vidnetInitialized = false;
  std::map<std::string, bool> vidnetLoaded;   // placement -> loaded
  bool vidnetBannerLoaded = false;
  int vidnetBannerPosition = 1;
  Ref<GameObject> vidnetBanner;               // the strip while shown
  // Load requests so far, by "network/kind" ("Admob/banner", "Vidnet/video", ...).
  std::map<std::string, int> loadRequests;

  // Real time in seconds since the engine started.
  double now() const;

  void FrameBegin() override;

private:
  struct Timer {
    double at;
    std::function<void()> fn;
  };
  std::mutex queueMutex_;
  std::vector<std::function<void()>> queued_;
  std::vector<Timer> timers_;
  bool showing_ = false;
  bool rewardPaid_ = false;
  double shownAt_ = 0;
  int lastSceneChange_ = 0;  // the scene changes the ad shown now may outlive
  FullScreenAd current_;
  Ref<GameObject> overlay_;
  std::size_t nextHousePicture_ = 0;
};

}  // namespace cape
