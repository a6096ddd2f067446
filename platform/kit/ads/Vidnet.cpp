/*
 * Serves the second network's placements, addressed by name rather than by ad objects. Initialize
 * and Load wait on AdNetworks timers and then call the listener on the main thread. Load marks a
 * placement as ready, and Show uses that mark up and reports the result when the ad closes. All
 * state, including the single banner, lives in the engine's AdNetworks, so this class holds
 * nothing itself.
 */
#include "platform/kit/ads/Vidnet.h"

#include "platform/kit/ads/AdNetworks.h"
#include "platform/kit/ads/AdOverlay.h"

namespace cape {

namespace {
AdNetworks& Net() { return AdNetworks::Current(); }
// A search limited to position 0 is a prefix test: "rewardedVideo" matches, "my_rewarded" does
// not.
bool IsRewardedPlacement(const std::string& p) { return p.rfind("rewarded", 0) == 0; }
}  // namespace

void Vidnet::Initialize(const std::string& gameId, bool, InitListener listener) {
  AdNetworks& net = Net();
  net.After(net.vidnet.initSeconds, [gameId, listener = std::move(listener)] {
    // Checked after the delay, so a failure also arrives later and never from inside Initialize.
    if (gameId.empty()) {
      if (listener.OnInitializationFailed) listener.OnInitializationFailed("No game id");
      return;
    }
    Net().vidnetInitialized = true;
    if (listener.OnInitializationComplete) listener.OnInitializationComplete();
  });
}

bool Vidnet::isInitialized() { return Net().vidnetInitialized; }
AdNetworkSettings& Vidnet::settings() { return Net().vidnet; }

void Vidnet::Load(const std::string& placement, LoadListener listener) {
  AdNetworks& net = Net();
  net.loadRequests["Vidnet/" + placement] += 1;
  const bool fill = net.vidnet.fill;
  const std::string message = net.vidnet.failMessage;
  net.After(net.vidnet.loadSeconds, [placement, fill, message, listener = std::move(listener)] {
    // Stored before the listener runs, so OnAdLoaded can call Show directly. A failed load also
    // clears an earlier success.
    Net().vidnetLoaded[placement] = fill;
    if (fill && listener.OnAdLoaded) listener.OnAdLoaded(placement);
    if (!fill && listener.OnAdFailedToLoad) listener.OnAdFailedToLoad(placement, message);
  });
}

bool Vidnet::isLoaded(const std::string& placement) {
  auto& loaded = Net().vidnetLoaded;
  // Uses find because operator[] would add an entry for each unknown name.
  auto it = loaded.find(placement);
  return it != loaded.end() && it->second;
}

void Vidnet::Show(const std::string& placement, ShowListener listener) {
  AdNetworks& net = Net();
  // With no other ad showing, ShowFullScreen cannot refuse, so its result needs no check below.
  if (!isLoaded(placement) || net.fullScreenShowing()) {
    if (listener.OnShowFailure) listener.OnShowFailure(placement, "Placement not ready");
    return;
  }
  net.vidnetLoaded[placement] = false;
  const bool rewarded = IsRewardedPlacement(placement);
  FullScreenAd ad{"Vidnet", rewarded ? "Watch and earn in Cape City" : "Cape City: the city is yours",
                  rewarded ? "house/missions" : "house/characters", rewarded, &net.vidnet, {},
                  [placement, listener, rewarded](bool paid) {
                    // A plain ad always completes. A rewarded one closed before payment gives
                    // false for both conditions and so reports Skipped.
                    const auto state = !rewarded || paid ? ShowCompletionState::Completed : ShowCompletionState::Skipped;
                    if (listener.OnShowComplete) listener.OnShowComplete(placement, state);
                  }};
  net.ShowFullScreen(std::move(ad));
  if (listener.OnShowStart) listener.OnShowStart(placement);
}

// Read only when a strip is created, so a banner on screen stays where it is.
void Vidnet::Banner::SetPosition(int position) { Net().vidnetBannerPosition = position; }

void Vidnet::Banner::Load(const std::string& placement) {
  AdNetworks& net = Net();
  // Before initialization the request is dropped without being counted.
  if (!net.vidnetInitialized) return;
  net.loadRequests["Vidnet/" + placement] += 1;
  const bool fill = net.vidnet.fill;
  net.After(net.vidnet.loadSeconds, [fill] { Net().vidnetBannerLoaded = fill; });
}

bool Vidnet::Banner::isLoaded() { return Net().vidnetBannerLoaded; }

void Vidnet::Banner::Show(const std::string&) {
  AdNetworks& net = Net();
  if (!net.vidnetBannerLoaded || net.vidnetBanner) return;
  // Positions 0 to 2 are the top row and the rest go to the bottom.
  net.vidnetBanner = &AdOverlay::CreateBanner("Cape City: play free", net.vidnetBannerPosition < 3)->gameObject();
}

void Vidnet::Banner::Hide() {
  AdNetworks& net = Net();
  if (net.vidnetBanner) Engine::Current().Destroy(net.vidnetBanner.get());
  net.vidnetBanner = nullptr;
}

}  // namespace cape
