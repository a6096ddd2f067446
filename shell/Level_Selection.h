#pragma once
// The level selection: buttons up to the unlocked mission open it through the level loading
// screen; after a completed mission a loading cover and an interstitial come first. With the
// saved sound setting off, its music and clicks stay silent.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"

namespace cape {

class Level_Selection : public Component {
  CAPE_COMPONENT(Level_Selection)
public:
  Ref<GameObject> Loading_pnel;       // cover while returning from a mission and when leaving
  Ref<GameObject> button_panel;       // the page of level buttons
  std::vector<Ref<Button>> Buttons;   // element i opens mission i
  AudioClipRef buttonClickAudio;
  Ref<AudioSource> audioSource;       // made at start
  int unlockLevels = 0;               // missions open, computed at start
  std::vector<Ref<GameObject>> Lockimages;  // lock overlay of each button
  Ref<GameObject> GameMode;
  Ref<GameObject> unlockpanel;

  void Start() override;
  void click_level_btn(int a);
  void click_back();
  void PlayButtonAudio();
  void Gamemodeon();
  void GameModeOff();
  void unlockmsgon();
  void unlockmsgoff();

private:
  Routine CompleteLoading();
  void FollowSoundSetting(const class PlayerPrefsManager* prefs);
};

}  // namespace cape
