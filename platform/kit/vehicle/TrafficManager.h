#pragma once
// The traffic manager of the vehicle-and-traffic kit, one per scene: holds the two cameras the
// enter/leave sequence switches between (the on-foot player camera and the vehicle camera), and
// keeps the city's population alive around the camera in use:
// - `maxCars` traffic cars from `carTemplates`: while there are fewer, it brings one in at a
//   way-point node between spawnDistanceMin and spawnDistanceMax away, facing along its lane,
//   out of the camera's view and clear of every other body. A car whose AIVehicle waits for its
//   driver comes in with the engine running and drives once its driver character has got in;
//   any other comes in already driving.
// - `maxPeople` city people from `personTemplates`, brought in the same way at sidewalk points
//   (SidewalkPoint) between peopleDistanceMin and peopleDistanceMax away.
// Both stop coming while `pauseSpawning` is set, and while the game's wanted level on this same
// object (a WantedStatus) is above 0. Whatever
// drifts too far away, or is a traffic car stuck for stuckClearAfter seconds out of view, is
// cleared by its Despawn component (people brought in get one with
// `human` set when their template has none).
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
  float spawnInterval = 0.5f;    // seconds between spawns (cars and people each)
  float clearance = 3;           // metres of free space a new car needs around its node
  std::vector<TemplateRef> personTemplates;
  int maxPeople = 0;
  float peopleDistanceMin = 35;  // metres from the view point
  float peopleDistanceMax = 100;
  bool pauseSpawning = false;    // no new cars or people (besides while the player is wanted)
  // Set, three numbers each (low, medium, high graphics quality): maxCars and maxPeople follow
  // the quality in force (the medium number when there is no renderer); empty, they stay.
  std::vector<int> carsByQuality;
  std::vector<int> peopleByQuality;
  float stuckClearAfter = 0;     // seconds a traffic car may stand blocked before it is cleared
                                 // away out of the camera's view and replaced (0: never)

  // The wanted level on this object, taken at creation; nullptr when there is none.
  WantedStatus* wantedStatus() const { return wanted_.get(); }

  // The camera in use: the vehicle camera while it is on, else the player camera.
  Transform* ViewPoint() const;
  // `at` lies in the picture of the camera in use (with a margin for the size of what stands there).
  bool InView(Vec3 at) const;
  int liveCars() const { return liveCars_; }
  int livePeople() const { return livePeople_; }

  void Awake() override;
  void Update() override;

  // The cached instance while it exists, else the first active one in the loaded scenes.
  static TrafficManager* Instance();

private:
  // No new traffic: paused on request or while the player is wanted.
  bool Paused() const;
  bool TrySpawnCar();
  bool TrySpawnPerson();
  // A random spawn place among `places` within [near, far] of the view point, out of the
  // camera's view, where a ball of `radius` resting on the ground there touches no body.
  template <class Place>
  Place* PickPlace(const std::vector<Place*>& places, float near, float far, float radius) const;

  static Ref<TrafficManager> instance_;
  Ref<WantedStatus> wanted_;
  float sinceCar_ = 0, sincePerson_ = 0;
  int liveCars_ = 0;
  int livePeople_ = 0;
  int carsBroughtIn_ = 0;  // in all; a car's name ends in its number
};

}  // namespace cape
