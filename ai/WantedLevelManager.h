#pragma once
// The wanted level of a gameplay scene, one per scene: every kill reported by the city counts
// toward the next level of the table; reaching a level lights the HUD's stars, sends police
// (officers on foot behind the camera, police cars from their own starting points) until the
// level's numbers are reached, and starts the level's cool-down. A cool-down that runs out
// without a kill drops the level by one. While the player is wanted the traffic kit brings no
// new ordinary traffic and the music turns tense.
//
// Two hooks serve the wanted-level mission (mission index 4): `check_level_4` restarts its second
// objective and freezes the game on the objective panel once four stars are reached, and
// `check_cool_down` then completes that objective when the level drops.
#include <vector>

#include "ai/WantedLevelData.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/kit/vehicle/WantedStatus.h"

namespace cape {

class GameplayUIHandler;
class MusicCrossfade;
class My_Level;
class My_Level_Manager;

class WantedLevelManager : public Component, public WantedStatus {
  CAPE_COMPONENT(WantedLevelManager)
public:
  int current_level_index = 0;  // the mission being played ("CurrentLevel"), read at start
  Ref<My_Level_Manager> my_level_manager;
  Ref<My_Level> my_level;  // the mission whose objective 1 the two hooks touch
  std::vector<WantedLevelData> wantedLevelData;  // entry i: level i + 1; at least maxWantedLevel entries
  IntIn<0, 1000> maxWantedLevel{0};
  IntIn<0, 1000> maxCopVehiclesInScene{0};  // tested when a generation run begins
  IntIn<0, 1000> maxCopNpcsInScene{0};      // tested when a generation run begins
  NonNegativeFloat copGenerationWaitTime{0};  // seconds between two creations of one run
  std::vector<TemplateRef> copVehicles;  // police car templates (each with its own start point)
  std::vector<TemplateRef> copNpc;       // officer templates (with AIBehaviour and DriveVehicle)
  int currentNumberOfCopVehiclesInScene = 0;  // police cars alive
  int currentNumberOfCopNpcsInScene = 0;      // officers alive, police car drivers included
  int currentWantedLevel = 0;  // 0: not wanted .. maxWantedLevel
  bool is_cool_down = false;   // set by check_level_4, read by check_cool_down
  // The music that turns tense while the player is wanted and calm again at level 0.
  Ref<MusicCrossfade> music;

  // Counts one kill (called by the city after every death of a person or vehicle).
  void UpdateWantedLevel();
  void check_level_4();
  void check_cool_down();

  int WantedLevel() const override { return currentWantedLevel; }
  void PoliceCleared(bool officer, bool vehicle) override;

  void Start() override;
  void Update() override;

private:
  // Entry of `level` (1-based), or nullptr for level 0 and levels beyond the table.
  const WantedLevelData* Entry(int level) const;
  void ShowStars() const;
  void FollowMusic();
  // Creates police until the current level's numbers are reached, then every 10 s again.
  Routine GenerationSequence();
  void GenerateNPC();
  void GenerateVehicle();

  int currentKillCount = 0;   // kills counted toward the next level
  float coolDownTimer = 0;    // the cool-down now in force, seconds
  float counter = 0;          // seconds counted toward coolDownTimer
  Ref<Transform> playerTransform;
  Ref<Transform> cameraTransform;
  Ref<GameplayUIHandler> ui;
  int musicLevel_ = -1;       // the level the music last followed (-1: not yet)
};

}  // namespace cape
