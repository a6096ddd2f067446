#pragma once
// The mission screen flow of a gameplay scene: the briefing panel of the mission chosen in the
// level selection, its start, and its end on the complete or the failed panel (both freeze the
// game), with the buttons that leave the scene. Progress: "unlockLevels" opens the next mission
// in the level selection, "UnlockedLevel" is a second counter of its own.
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cape {

class My_Level_Manager : public Component {
  CAPE_COMPONENT(My_Level_Manager)
public:
  int currentLevelIndex = 0;  // the mission being played ("CurrentLevel" at start)
  std::vector<Ref<GameObject>> My_Levels;   // per mission index: the mission (My_Level)
  std::vector<std::string> My_Objectives;   // per mission index: the briefing text
  std::vector<std::string> My_obj_images;   // per mission index: the briefing picture (image file)
  std::vector<Ref<GameObject>> level_objects;  // per mission index: what the start button activates
  Ref<GameObject> failed_panel;
  Ref<GameObject> complete_panel;
  Ref<GameObject> objective_panel;
  Ref<Text> objectiveUIText;
  Ref<Image> objective_image;
  // The scene's wanted-level manager (an object carrying a WantedLevelManager); its level is
  // reset to 0 when a mission ends.
  Ref<GameObject> wanted_level_manager;
  // Store pages of other games opened by the two link buttons.
  std::string otherGameLinkA = "https://play.google.com/store/apps/dev?id=capecity";
  std::string otherGameLinkB = "https://play.google.com/store/apps/details?id=capecity.racing";

  // True once the player left a completed mission with the next button; read by the level
  // selection, cleared when the next mission manager starts.
  static bool adoncomplete;

  void Start() override;

  void start_btn_click();
  void Set_Level_GamePlay();
  // Shows the objective panel again partway through a mission, with the objective text as it
  // stands (the wanted-level mission briefs the player this way when four stars are reached).
  void ShowObjectivePanel();
  void my_level_complete();
  void my_level_failed();
  void forpause() {}
  void SetObjectiveText(std::string _text);
  void next_click();
  void restart_click();
  void main_menu_click();
  void OtherGameLinkA();
  void OtherGameLinkB();

private:
  void ResetWantedLevel();
  int levelsCounter = 0;  // "unlockLevels" at start, raised on completion
  int selectedLevel = 0;  // "CurrentLevel" at start
};

}  // namespace cape
