#pragma once
// Getting a humanoid (the player or a driver character) into and out of cars, bikes and the
// helicopter. Standing in a vehicle's "HandleTrigger" volume offers the get-in controls; the
// interaction button (player) or `drive` (driver character) starts the sequence: walk to the
// handle, open the door, get in, close it, sit, hand the camera and controls to the vehicle;
// leaving reverses it. Cars and the helicopter follow the animator float "CarStatus", bikes
// "BikeStatus".
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/kit/vehicle/CameraViewSetting.h"
#include "vehicles/CharacterComponents.h"

namespace cape {

class Animator;
class AIVehicle;
class CarController;
class BikeController;
class CarComponents;
class BikeComponents;
class HeliControls;

enum class AgentType { Player = 0, NPC = 1 };
enum class PlayerCarStatus { Idle = 0, OpenDoor = 1, inCar = 2, RollDoor = 3, Sit = 4, OutCar = 5, CloseDoor = 6 };
enum class PlayerBikeStatus { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

template <> struct FieldCodec<AgentType> : ClosedEnumCodec<AgentType, 2> {};
template <> struct FieldCodec<PlayerCarStatus> : ClosedEnumCodec<PlayerCarStatus, 7> {};
template <> struct FieldCodec<PlayerBikeStatus> : ClosedEnumCodec<PlayerBikeStatus, 4> {};

class DriveVehicle : public Component {
  CAPE_COMPONENT(DriveVehicle)
public:
  AgentType agentType = AgentType::Player;
  bool drive = false;  // a driver character's wish to get in or out
  CharacterComponents characterComponents;
  PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
  PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
  bool gettingOnCar = false;
  bool gettingOnBike = false;

  // Switches the humanoid's own parts on (true) or off (false).
  void ComponentsStatus(bool active);
  // The HUD switches (player only).
  void TriggerEnterUI(Collider* other, bool _enable);
  void TriggerExitUI(bool _enable);
  void TriggerControls(int _type);

  void Start() override;
  void Update() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

private:
  bool IsPlayer() const { return agentType == AgentType::Player; }
  bool InteractionPressed() const;
  void CarStep(float dt);
  void BikeStep(float dt);
  // Moves toward `x` (3 m/s) and turns toward it (250 degrees/s); true once exactly there.
  bool Approach(Transform& x, float dt);
  float StateTime();
  // Off the vehicle's seat with the walking parts on again (a sequence cut short).
  void LetGoOfVehicle();
  void PlayRide(Animator* anim, const char* statusParam, const char* driveFlag, const char* state);
  void Advance(const char* parameter, float value);
  void TurnDoor(Transform* door, float degrees, float speed, float dt);
  void HandToVehicleCamera(const CameraViewSetting& view, Transform& vehicle);
  // Seated: the vehicle is driven by the player, or by this driver character while the
  // vehicle record's `driving` is set.
  void ClaimVehicle(bool recordDriving);
  void BackToPlayerCamera();
  void PlayDoorSound(bool open);

  Ref<Animator> m_Animator;
  Ref<CarComponents> carComponents;
  Ref<BikeComponents> bikeComponents;
  Ref<AIVehicle> m_AIVehicle;
  Ref<HeliControls> heliControls;
  Ref<CarController> m_VehicleControl;
  Ref<BikeController> m_BikeControl;
  Ref<Transform> handleTrigger, door, sitPoint;
};

}  // namespace cape
