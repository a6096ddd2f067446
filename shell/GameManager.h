#pragma once
// The game-wide switches of a scene: display and frame-rate requests at start, the sound
// setting and its two buttons, pause, scene changes behind a loading screen with a progress
// bar, restart, opening an address, quitting, and the click sound of buttons.
//
// On a desktop it also owns the pointer: captured while the keyboard mode plays, free while
// paused, while the game is frozen and while a panel is up (platform/ui/UiNavigation.h). The
// "Sound" binding toggles the sound as the HUD's buttons do. Resuming from a pause gives back the
// time scale the pause found. When the window loses the focus or the app goes to the background the game pauses
// and stores any saved value still pending, and resumes on return unless the player had paused
// it; input held across the change is let go of. At start the
// player's settings (GameSettings) are put in force.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Image.h"
#include "player/PlayerCamera.h"

namespace cape {

class GameManager : public Component {
  CAPE_COMPONENT(GameManager)
public:
  // The scene's manager: cached, or the first active one in the loaded scenes.
  static GameManager* Instance();

  // The orbit camera whose follow target the chosen player character sets.
  Ref<PlayerCamera> playercamera;
  Ref<GameObject> loadingScreen;  // shown while a scene loads
  Ref<Image> loadingBar;          // its fill amount shows the load progress
  Ref<GameObject> audioMuteBtn;   // shown while sound is on; pressing it turns sound off
  Ref<GameObject> audioUnmuteBtn; // shown while sound is off; pressing it turns sound on
  AudioClipRef buttonClickAudio;  // the click sound
  bool forceStopAudio = false;    // true while paused: every audio source is silenced

  void LoadScene(int sceneIndex);
  void Restart();
  void Redirect(std::string url);
  void TriggerAudio(bool enable);
  void Pause(bool enable);
  void Quit();
  void PlayButtonAudio();

  // Every audio source on an active object on (1) or off (anything else): the sound rule.
  static void AudioSourceVolume(int value);

  void Start() override;
  void Update() override;

private:
  void SetupAudioSources(int value);
  Routine Load(int sceneIndex);
  Routine RestartLevel();

  static Ref<GameManager> gameManager;
  Ref<AudioSource> audioSource;  // plays the click sound; made at start
  bool pausedAway_ = false;      // paused because the window lost the focus or went to the background
  bool pausedBeforeAway_ = false;
  float timeScaleBeforePause_ = 1;  // given back when the pause ends
};

}  // namespace cape
