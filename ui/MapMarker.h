#pragma once
// Shows its object on the maps: a copy of an icon template kept above the map's ground plane at
// the object's place, turned with the object's heading. Vehicles, police cars and officers and
// objective places carry one, each with its own icon. The icon follows the object's activity:
// hidden while the marker is off, gone with it. A scene without a GameUI has no maps and no icons.
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class MapMarker : public Component {
  CAPE_COMPONENT(MapMarker)
public:
  TemplateRef icon;    // the icon drawn on the maps (on a layer only the map cameras see)
  float height = 4;    // metres above the map's ground plane (the player's icon is at 5)

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

private:
  void Place();
  Ref<GameObject> instIcon;  // the copy of `icon` on the maps
};

}  // namespace cape
