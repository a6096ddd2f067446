#pragma once
// The local stand-in for the second ad network: banner, interstitial and rewarded placements
// filled with house ads. Events go to the listener functions given with each call.
#include <functional>
#include <string>

#include "platform/kit/ads/AdNetworkSettings.h"

namespace cape {

class Vidnet {
public:
  enum class ShowCompletionState { Completed, Skipped, Unknown };

  struct InitListener {
    std::function<void()> OnInitializationComplete;
    std::function<void(const std::string& message)> OnInitializationFailed;
  };
  struct LoadListener {
    std::function<void(const std::string& placement)> OnAdLoaded;
    std::function<void(const std::string& placement, const std::string& message)> OnAdFailedToLoad;
  };
  struct ShowListener {
    std::function<void(const std::string& placement, const std::string& message)> OnShowFailure;
    std::function<void(const std::string& placement)> OnShowStart;
    std::function<void(const std::string& placement)> OnShowClick;
    std::function<void(const std::string& placement, ShowCompletionState state)> OnShowComplete;
  };

  // Starts the network for `gameId`; an empty id fails.
  static void Initialize(const std::string& gameId, bool testMode, InitListener listener);
  static bool isInitialized();
  static AdNetworkSettings& settings();
  static void Load(const std::string& placement, LoadListener listener);
  static bool isLoaded(const std::string& placement);
  // Shows a loaded placement (it is used up); a rewarded placement is one whose name starts
  // with "rewarded". Failure when nothing is loaded there.
  static void Show(const std::string& placement, ShowListener listener);

  class Banner {
  public:
    static void SetPosition(int position);  // 0 top left, 1 top centre, ..., 4 bottom centre
    static void Load(const std::string& placement);
    static bool isLoaded();
    static void Show(const std::string& placement);
    static void Hide();
  };
};

}  // namespace cape
