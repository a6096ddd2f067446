#pragma once
// The second screen layer of a gameplay scene: a mini-map that follows the player, a full-screen
// map that opens, zooms and pans, and, while the player drives, the dashboard with the speed,
// the gear, the rev needle and the shift bar.
//
// Whether the player drives is whether the vehicle camera is enabled; the vehicle's readings come
// through the DashboardFeed on the vehicle camera's object. Opening the full map hides the HUD's
// control sets and closing it gives them back as they were. The "Map" binding (M) opens the full
// map while playing with no panel up, and closes it.
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerCamera.h"
#include "ui/DashboardFeed.h"

namespace cape {

class GameUI : public Component {
  CAPE_COMPONENT(GameUI)
public:
  struct Panels {
    Ref<GameObject> tachometer;      // the dashboard
    Ref<GameObject> miniMap;
    Ref<GameObject> bigMap;
    Ref<GameObject> vehicleControl;  // may be absent
    Ref<GameObject> playerControl;   // may be absent
  };
  struct MapUI {
    TemplateRef playerIcon;    // the player's map icon
    Ref<Camera> miniMapView;   // orthographic, draws into the mini-map's raw image
    Ref<Camera> bigMapView;    // orthographic, draws into the full map's raw image
    Ref<Transform> mapPlane;   // the map's ground plane: icons and map cameras sit above it
  };
  struct VehicleUI {
    Ref<Image> tachometerNeedle;
    Ref<Image> barShiftGUI;
    Ref<Text> speedText;
    Ref<Text> gearText;
  };

  // The scene's GameUI (the first active one), for the map markers.
  static GameUI* Instance();

  // The player's map icon, a copy of mapUI.playerIcon made before the first frame.
  static Ref<GameObject> instPlayerIcon;

  Panels panels;
  MapUI mapUI;
  VehicleUI vehicleUI;
  Ref<PlayerCamera> playerCamera;  // the orbit camera that follows the player on foot
  Ref<Camera> vehicleCamera;       // enabled while the player drives; carries the DashboardFeed
  Ref<Transform> player;           // what the player camera follows; filled while empty
  // The full map's zoom range: its orthographic size is held within these every frame it is
  // open (negative sizes: the map camera looks down turned half a turn).
  float bigMapMinSize = -1200, bigMapMaxSize = -200;

  // Opens (true) or closes (false) the full map. Bound to buttons.
  void ShowBigMap(bool active);
  // Adds `value` to the full map's orthographic size (held in range from the next frame).
  void MapSize(float value);
  // Per-frame drawing steps.
  void ShowVehicleUI();
  void ShowMiniMapUI();

  void Start() override;
  void Update() override;

private:
  bool Driving() const;  // the vehicle camera is on
  Ref<Transform> camera;  // the player camera's transform, taken before the first frame
  int gearst = 0;         // the driven vehicle's gear, as last shown
  float thisAngle = 0;    // the rev needle's angle, as last shown (degrees)
  Ref<DashboardFeed> AIVehicleComponent;  // the driven vehicle's feed, taken each drawn dashboard
  Vec3 curPosBigMap{0};   // the full-map camera's position before the first frame
  // Visibility of the HUD's control sets when the full map opened.
  bool playerControlState = false, carControlState = false, heliControlState = false;
  bool bigMapOpen = false;  // the stored states above belong to an opening not yet closed
  static Ref<GameUI> instance;
};

}  // namespace cape
