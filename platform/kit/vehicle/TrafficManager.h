#pragma once
// The traffic manager of the vehicle-and-traffic kit, one per scene: holds the two cameras the
// enter/leave sequence switches between (the on-foot player camera and the vehicle camera), and
// keeps `maxCars` traffic cars alive around the camera in use: while there are fewer, it brings
// one in from `carTemplates` at a way-point node between spawnDistanceMin and spawnDistanceMax
// away, out of the camera's view and clear of every other body, already driving along its lane.
// Cars that drift too far away are cleared by their Despawn component. While the game's wanted
// level on this same object (a WantedStatus) is above 0, no new ordinary traffic comes.
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/kit/vehicle/WantedStatus.h"

namespace cape {

class VehicleCamera;

class TrafficManager : public Component {
  CAPE_COMPONENT(TrafficManager)
public:
  Ref<GameObject> playerCamera;   // the on-foot camera object, switched off while driving
  Ref<VehicleCamera> vehicleCamera;
  std::vector<TemplateRef> carTemplates;
  int maxCars = 0;
  float spawnDistanceMin = 60;   // metres from the view point
  float spawnDistanceMax = 140;
  float spawnInterval = 0.5f;    // seconds between spawns
  float clearance = 3;           // metres of free space a new car needs around its node
  bool pauseSpawning = false;    // no new cars (besides while the player is wanted)

  // The wanted level on this object, taken at creation; nullptr when there is none.
  WantedStatus* wantedStatus() const { return wanted_.get(); }

  // The camera in use: the vehicle camera while it is on, else the player camera.
  Transform* ViewPoint() const;
  int liveCars() const { return liveCars_; }

  void Awake() override;
  void Update() override;

  // The cached instance while it exists, else the first active one in the loaded scenes.
  static TrafficManager* Instance();

private:
  // No new traffic: paused on request or while the player is wanted.
  bool Paused() const;
  bool TrySpawn();

  static Ref<TrafficManager> instance_;
  Ref<WantedStatus> wanted_;
  float sinceSpawn_ = 0;
  int liveCars_ = 0;
};

}  // namespace cape
