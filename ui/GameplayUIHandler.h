#pragma once
// The in-game HUD and its single point of access: the on-screen controls of the three ways of
// moving, the wanted stars, the health and energy bars, the coin balance, the weapon name and
// the centre message ("Mission Passed!", "Wasted!").
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/PlayerPrefsManager.h"
#include "ui/FixedTouchField.h"

namespace cape {

class GameplayUIHandler : public Component {
  CAPE_COMPONENT(GameplayUIHandler)
public:
  static GameplayUIHandler* Instance();

  Ref<GameObject> playerControls;         // on-foot control set
  Ref<FixedTouchField> playerTouchField;  // camera drag area
  Ref<Joystick> playerJoystick;           // on-foot movement
  Ref<GameObject> jumpButton;
  Ref<GameObject> playerSprintButton;
  Ref<GameObject> playerLaserAttackButton;
  Ref<GameObject> playerAttackButton;
  Ref<GameObject> playerGrapplingButton;
  Ref<GameObject> weaponSwitchButton;
  Ref<GameObject> playerFireButton;  // on-screen button of the guns' fire button ("Fire")
  Ref<Text> weaponNameText;  // current weapon's name
  Ref<GameObject> carControls;
  Ref<GameObject> heliControls;
  Ref<Joystick> moveXZJoystick;   // helicopter forward/sideways
  Ref<Joystick> moveYJoystick;    // helicopter up/down
  Ref<Joystick> rotateYJoystick;  // helicopter yaw
  Ref<GameObject> carEnterButton;
  Ref<GameObject> bikeEnterButton;
  Ref<GameObject> heliEnterButton;
  Ref<GameObject> exitButton;
  Ref<GameObject> HudObject;  // the displays, hidden while the full-screen map is open
  std::vector<Ref<GameObject>> wantedLevelStars;
  Ref<Slider> playerHealthBar;
  Ref<Image> playerHealthBarImg;
  Ref<Slider> playerEnergyBar;
  Ref<Image> playerEnergyBarImg;
  Color colorHigh;  // bar colour at a full bar
  Color colorLow;   // bar colour at an empty bar
  Ref<Text> missionCompleteText;  // the centre message
  Ref<Text> coinsText;

  // Shows stars 0 .. level - 1 and hides the rest.
  void UpdateWantedLevelStars(int _currentLevel);
  // Bar fill = the fraction; colour from colorLow (0) to colorHigh (1), fraction clamped.
  void UpdateHealthBar(float _val);
  void UpdateEnergyBar(float _val);
  // The centre message: fade in and stay (true), or show 5 s and fade out (false).
  void TriggerMissionCompleteText(bool _enable);
  void TriggerWastedText(bool _enable);
  // Alpha of the canvas group on the HUD's own object: 1, or 0 (the HUD stays, invisible).
  void on_canvas();
  void off_canvas();

  void Start() override;
  void Update() override;

private:
  static void UpdateBar(Slider* bar, Image* fill, float v, Color low, Color high);
  Routine MessageSequence(bool enable, std::string text);

  static Ref<GameplayUIHandler> gameplayUI;
  Ref<PlayerPrefsManager> prefsManager;
};

}  // namespace cape
