#include "shell/video.h"

namespace cape {

CAPE_REGISTER(video) { b.field("bgimg", &video::bgimg); }

namespace {
constexpr float kCoverSeconds = 1.5f;
constexpr float kIntroSeconds = 5.5f;  // from the start, not from the cover lifting
constexpr int kMainMenu = 1;
}  // namespace

void video::Start() {
  if (bgimg) bgimg->SetActive(true);
  StartCoroutine(Play());
}

Routine video::Play() {
  co_await WaitForSeconds(kCoverSeconds);
  if (bgimg) bgimg->SetActive(false);
  co_await WaitForSeconds(kIntroSeconds - kCoverSeconds);
  Engine::Current().scenes().LoadScene(kMainMenu);
}

}  // namespace cape
