#include "shell/GameManager.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/storage/SavedValues.h"
#include "platform/ui/UiNavigation.h"
#include "shell/GameSettings.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

Ref<GameManager> GameManager::gameManager;

CAPE_REGISTER(GameManager) {
  b.field("playercamera", &GameManager::playercamera);
  b.stateFn("gameManager", [](const GameManager&) { return gameManager; });
  b.field("loadingScreen", &GameManager::loadingScreen);
  b.field("loadingBar", &GameManager::loadingBar);
  b.field("audioMuteBtn", &GameManager::audioMuteBtn);
  b.field("audioUnmuteBtn", &GameManager::audioUnmuteBtn);
  b.field("buttonClickAudio", &GameManager::buttonClickAudio);
  b.field("forceStopAudio", &GameManager::forceStopAudio);
  b.state("audioSource", &GameManager::audioSource);
  b.state("pausedAway", &GameManager::pausedAway_);
  b.state("timeScaleBeforePause", &GameManager::timeScaleBeforePause_);
  b.op("LoadScene", &GameManager::LoadScene);
  b.op("Restart", &GameManager::Restart);
  b.op("Redirect", &GameManager::Redirect);
  b.op("TriggerAudio", &GameManager::TriggerAudio);
  b.op("Pause", &GameManager::Pause);
  b.op("Quit", &GameManager::Quit);
  b.op("PlayButtonAudio", &GameManager::PlayButtonAudio);
}

GameManager* GameManager::Instance() { return FindInstance(gameManager); }

namespace {
// Milliseconds the store may wait for another writer's lock when the game goes away.
constexpr int kAwayStoreWaitMs = 200;
PlayerPrefsManager* Prefs() { return PlayerPrefsManager::Instance(); }
int GetSaved(const std::string& key) { return Prefs() ? Prefs()->GetPrefs(key) : 0; }
void SetSaved(const std::string& key, int v) {
  if (Prefs()) Prefs()->SetPrefs(key, v);
}
std::string AudioKey() { return Prefs() ? Prefs()->audioString : std::string("audio"); }
}  // namespace

void GameManager::Start() {
  Application::SetResolution(960, 540, true);
  Time::setTargetFrameRate(20);
  if (loadingScreen) loadingScreen->SetActive(false);
  Time::setTimeScale(1);
  AudioSource* source = gameObject().AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = false;
  audioSource = source;
  if (GetSaved("FirstRun") != 0) {
    SetupAudioSources(GetSaved(AudioKey()));
  } else {
    SetupAudioSources(1);
    SetSaved(AudioKey(), 1);
    SetSaved("FirstRun", 1);
  }
  GameSettings::Load().Apply();
}

void GameManager::Update() {
  // Away (no focus, or in the background): pause; back: resume as the player left it.
  ApplicationState& app = Application::State();
  const bool away = !app.hasFocus || app.inBackground;
  if (away && !pausedAway_) {
    pausedAway_ = true;
    pausedBeforeAway_ = forceStopAudio;
    if (!forceStopAudio) Pause(true);
    // A phone may end the app in the background without another word: store what is pending.
    SavedValues::Current().Flush(kAwayStoreWaitMs);
  } else if (!away && pausedAway_) {
    pausedAway_ = false;
    Input::Current().ClearState();
    if (!pausedBeforeAway_) Pause(false);
  }
  // The pointer: captured while the keyboard and mouse play; free in touch mode, while paused or
  // frozen, and whenever a panel waits for the player (the UI's one rule for that).
  const GameControl* control = GameControl::Instance();
  app.cursorLocked = control && control->controlMode == GameControl::Keyboard && !forceStopAudio &&
                     Time::timeScale() > 0 && !UiNavigation::PanelOpen();
  // The sound key does what the HUD's sound button does.
  if (Input::GetButtonDown("Sound") && !forceStopAudio && GetSaved("FirstRun") != 0) TriggerAudio(GetSaved(AudioKey()) != 1);

  if (GetSaved("FirstRun") == 0) return;
  if (forceStopAudio) AudioSourceVolume(0);
  else SetupAudioSources(GetSaved(AudioKey()));
}

void GameManager::SetupAudioSources(int value) {
  if (audioMuteBtn) audioMuteBtn->SetActive(value == 1);
  if (audioUnmuteBtn) audioUnmuteBtn->SetActive(value != 1);
  AudioSourceVolume(value);
}

void GameManager::AudioSourceVolume(int value) {
  // The audio system keeps the list of sources; only those on active objects follow the rule.
  AudioSystem* audio = Engine::Current().GetSystem<AudioSystem>();
  if (!audio) return;
  const std::vector<AudioSource*> sources = audio->sources();  // a copy: enabling may change the lists
  for (AudioSource* s : sources)
    if (s->gameObject().activeInHierarchy()) s->set_enabled(value == 1);
}

void GameManager::LoadScene(int sceneIndex) { StartCoroutine(Load(sceneIndex)); }

void GameManager::Restart() { StartCoroutine(RestartLevel()); }

void GameManager::Redirect(std::string url) { Application::OpenURL(url); }

void GameManager::TriggerAudio(bool enable) {
  SetSaved(AudioKey(), enable ? 1 : 0);
  SetupAudioSources(enable ? 1 : 0);
}

void GameManager::Pause(bool enable) {
  // Resuming gives back the time scale the pause found: a mission that froze the game on its
  // complete or failed panel stays frozen.
  if (enable && !forceStopAudio) timeScaleBeforePause_ = Time::timeScale();
  const float resumed = forceStopAudio ? timeScaleBeforePause_ : Time::timeScale();
  forceStopAudio = enable;
  Time::setTimeScale(enable ? 0.0f : resumed);
  // Menus need the pointer at once (not only from the next frame's capture rule).
  if (enable) Application::State().cursorLocked = false;
}

void GameManager::Quit() {
  SetSaved("FirstRun", 0);
  Application::Quit();
}

void GameManager::PlayButtonAudio() {
  if (audioSource && buttonClickAudio) audioSource->PlayOneShot(buttonClickAudio);
}

Routine GameManager::Load(int sceneIndex) {
  if (loadingScreen) loadingScreen->SetActive(true);
  SceneManager& scenes = Engine::Current().scenes();
  const bool inBuildList = scenes.FindBuildScene(sceneIndex) != nullptr;
  auto op = scenes.LoadSceneAsync(sceneIndex);  // logs an index outside the build list
  if (!inBuildList) {
    // That load never finishes: take the screen down again so this scene stays playable.
    if (loadingScreen) loadingScreen->SetActive(false);
    co_return;
  }
  for (;;) {
    if (op->isDone) {
      // The scene that replaced this one usually took the screen with it.
      if (loadingScreen) loadingScreen->SetActive(false);
      co_return;
    }
    if (loadingBar) loadingBar->setFillAmount(std::clamp(op->progress / 0.9f, 0.0f, 1.0f));
    co_await NextFrame();
  }
}

Routine GameManager::RestartLevel() {
  co_await WaitForSeconds(5);
  Scene* active = Engine::Current().scenes().activeScene();
  LoadScene(active ? active->buildIndex() : 0);
}

}  // namespace cape
