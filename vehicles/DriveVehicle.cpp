/*
 * Takes a character into a car, bike or helicopter, keeps it in the seat and lets it out again,
 * for the player and driver characters alike. Contact with a handle trigger collects the vehicle's
 * parts and sets gettingOnCar or gettingOnBike; Update then runs CarStep or BikeStep each frame,
 * one status at a time, paced by the animator's state time. During the ride the character is a
 * child of the seat with its own components off, and getting out reverses both. The player acts by
 * the interaction button, a driver character by the `drive` flag, which is used up on getting in
 * and again on getting out.
 */
#include "vehicles/DriveVehicle.h"

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/GameControl.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/BikeController.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/TrafficManager.h"
#include "platform/kit/vehicle/VehicleCamera.h"
#include "ui/GameplayUIHandler.h"
#include "vehicles/BikeComponents.h"
#include "vehicles/CarComponents.h"
#include "vehicles/HeliControls.h"

namespace cape {

CAPE_REGISTER(DriveVehicle) {
  b.field("agentType", &DriveVehicle::agentType);
  b.field("drive", &DriveVehicle::drive);
  b.field("characterComponents", &DriveVehicle::characterComponents);
  b.state("playerCarStatus", &DriveVehicle::playerCarStatus);
  b.state("playerBikeStatus", &DriveVehicle::playerBikeStatus);
  b.state("gettingOnCar", &DriveVehicle::gettingOnCar);
  b.state("gettingOnBike", &DriveVehicle::gettingOnBike);
  b.state("m_Animator", &DriveVehicle::m_Animator);
  b.state("carComponents", &DriveVehicle::carComponents);
  b.state("bikeComponents", &DriveVehicle::bikeComponents);
  b.state("m_AIVehicle", &DriveVehicle::m_AIVehicle);
  b.state("heliControls", &DriveVehicle::heliControls);
  b.state("m_VehicleControl", &DriveVehicle::m_VehicleControl);
  b.state("m_BikeControl", &DriveVehicle::m_BikeControl);
  b.state("handleTrigger", &DriveVehicle::handleTrigger);
  b.state("door", &DriveVehicle::door);
  b.state("sitPoint", &DriveVehicle::sitPoint);
  b.op("ComponentsStatus", &DriveVehicle::ComponentsStatus);
  b.op("TriggerExitUI", &DriveVehicle::TriggerExitUI);
  b.op("TriggerControls", &DriveVehicle::TriggerControls);
}

namespace {
// At 60 frames a second these give steps of 0.05 metres and about 4.2 degrees.
constexpr float kApproachSpeed = 3;    // metres per second
constexpr float kApproachTurn = 250;   // degrees per second

void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}
void Enable(Component* c, bool on) {
  if (c) c->set_enabled(on);
}
// The vehicle a handle belongs to: its nearest ancestor with a vehicle record. A vehicle may
// itself sit under a group (a row of parked cars), so the top of the hierarchy is not it.
GameObject& RootOf(Transform& t) {
  for (Transform* p = &t; p; p = p->parent()) {
    GameObject& o = p->gameObject();
    if (o.GetComponent<CarComponents>() || o.GetComponent<BikeComponents>() || o.GetComponent<HeliControls>()) return o;
  }
  // No ancestor carried a record, so neither does this object; callers test for each kind and find
  // none.
  return t.root()->gameObject();
}
}  // namespace

void DriveVehicle::Start() {
  m_Animator = GetComponent<Animator>();
  // Lets a driver character get in at the first handle it touches. The player's choices do not
  // read this flag.
  drive = true;
}

// Switches the character between walking (true) and riding (false). The Idle steps call it on
// every frame of the approach, so whatever is added here must bear being repeated.
void DriveVehicle::ComponentsStatus(bool active) {
  CharacterComponents& c = characterComponents;
  Enable(c.myThirdPersonUserControl.get(), active);
  Enable(c.myThirdPersonCharacter.get(), active);
  Enable(c.myNavMeshObstacle.get(), active);
  // A kinematic body is not moved by forces or gravity, so physics does not fight the positions
  // that Approach sets.
  if (Rigidbody* rb = c.myRigidbody.get()) rb->isKinematic = !active;
  Enable(c.myCollider.get(), active);
  Enable(c.otherInputs.get(), active);
  Enable(c.glidingSystem.get(), active);
  Enable(c.grapplingSystem.get(), active);
  Enable(c.wallCrawlingSystem.get(), active);
  Enable(c.agent.get(), active);
  Enable(c.ik.get(), active);
  // A drawn gun goes away before the manager stops; it comes back once he is out and the
  // manager runs again (its busy check sees "DriveCar" and "DriveBike" cleared by then).
  if (WeaponManager* w = c.weaponManager.get(); w && !active) w->Holster();
  Enable(c.weaponManager.get(), active);
  Enable(c.meleeCombat.get(), active);
}

// Shows or hides the enter prompt by the records found on the vehicle, so a hide for the same
// handle reaches the same buttons as the show did.
void DriveVehicle::TriggerEnterUI(Collider* other, bool e) {
  if (!IsPlayer() || !other) return;
  GameplayUIHandler* hud = GameplayUIHandler::Instance();
  if (!hud) return;
  GameObject& root = RootOf(other->transform());
  if (root.GetComponent<CarComponents>()) Show(hud->carEnterButton, e);
  if (root.GetComponent<BikeComponents>()) Show(hud->bikeEnterButton, e);
  if (root.GetComponent<HeliControls>()) Show(hud->heliEnterButton, e);
}

void DriveVehicle::TriggerExitUI(bool e) {
  if (!IsPlayer()) return;
  if (GameplayUIHandler* hud = GameplayUIHandler::Instance()) Show(hud->exitButton, e);
}

// Values 0, 1 and 2 show one set and leave the others as they are; any other value hides all
// three. Callers that change sets therefore send -1 first. Bikes share set 1 with cars.
void DriveVehicle::TriggerControls(int t) {
  if (!IsPlayer()) return;
  GameplayUIHandler* hud = GameplayUIHandler::Instance();
  if (!hud) return;
  switch (t) {
    case 0: Show(hud->playerControls, true); break;
    case 1: Show(hud->carControls, true); break;
    case 2: Show(hud->heliControls, true); break;
    default:
      Show(hud->playerControls, false);
      Show(hud->carControls, false);
      Show(hud->heliControls, false);
  }
}

bool DriveVehicle::InteractionPressed() const {
  // The same virtual button in both control modes (keyboard key or the on-screen button).
  return VirtualInput::Layer(1).GetButtonDown("VehicleInteraction");
}

// Runs again and again while the character stands in the handle volume. Until it chooses to enter,
// only the prompts are refreshed; on entering, the vehicle's parts are copied into this component
// and a flag starts the sequence.
void DriveVehicle::OnTriggerStay(Collider& other) {
  if (other.gameObject().tag != "HandleTrigger") return;
  GameControl* control = GameControl::Instance();
  TriggerEnterUI(&other, true);
  if (IsPlayer() && control) Show(control->getInVehicleButton, true);
  const bool enter = IsPlayer() ? InteractionPressed() : drive;
  if (!enter) return;

  TriggerExitUI(false);
  TriggerControls(-1);
  // Used up here: left true, it would make a driver character get out again as soon as it had
  // settled in the seat.
  drive = false;
  GameObject& root = RootOf(other.transform());
  auto hideButton = [&] {
    if (IsPlayer() && control) Show(control->getInVehicleButton, false);
  };
  if (CarComponents* car = root.GetComponent<CarComponents>()) {
    carComponents = car;
    m_AIVehicle = root.GetComponent<AIVehicle>();
    m_VehicleControl = root.GetComponent<CarController>();
    door = car->door;
    handleTrigger = car->handleTrigger;
    sitPoint = car->sitPoint;
    gettingOnCar = true;
    // The car and bike branches clear each other's flag, since Update looks at gettingOnCar first
    // and a stale one would run the wrong sequence.
    gettingOnBike = false;
    hideButton();
    TriggerControls(1);
  }
  if (BikeComponents* bike = root.GetComponent<BikeComponents>()) {
    bikeComponents = bike;
    m_AIVehicle = root.GetComponent<AIVehicle>();
    m_BikeControl = root.GetComponent<BikeController>();
    handleTrigger = bike->handleTrigger;
    sitPoint = bike->sitPoint;
    gettingOnBike = true;
    gettingOnCar = false;
    hideButton();
    TriggerControls(1);
  }
  // A helicopter is boarded through the car sequence. Clearing the three vehicle references first
  // means that ClaimVehicle and PlayDoorSound find nothing to act on during this ride, rather than
  // the car used before.
  if (HeliControls* heli = root.GetComponent<HeliControls>(); heli && IsPlayer()) {
    m_AIVehicle.reset();
    m_VehicleControl.reset();
    m_BikeControl.reset();
    heliControls = heli;
    heli->engineEnabled = true;
    if (CarComponents* car = root.GetComponent<CarComponents>()) {
      carComponents = car;
      door = car->door;
      handleTrigger = car->handleTrigger;
      sitPoint = car->sitPoint;
    }
    gettingOnCar = true;
    hideButton();
    // A helicopter that also has a CarComponents went through the car branch above and has the car
    // controls showing; they are hidden before its own appear.
    TriggerControls(-1);
    TriggerControls(2);
  }
  // Undoes the prompt shown at the top of this same call.
  TriggerEnterUI(&other, false);
  TriggerExitUI(true);
}

void DriveVehicle::OnTriggerExit(Collider& other) {
  if (other.gameObject().tag != "HandleTrigger") return;
  if (IsPlayer())
    if (GameControl* control = GameControl::Instance()) Show(control->getInVehicleButton, false);
  TriggerEnterUI(&other, false);
}

void DriveVehicle::Update() {
  const float dt = Time::deltaTime();
  if (gettingOnCar) CarStep(dt);
  else if (gettingOnBike) BikeStep(dt);
}

// Moves and turns one frame's step towards the target and tells whether both have arrived. From
// 1.5 metres and 90 degrees away the turn ends after 0.36 seconds and the move after 0.5, so the
// result turns true at about 0.5.
bool DriveVehicle::Approach(Transform& x, float dt) {
  const Vec3 p = MoveTowards(transform().position(), x.position(), kApproachSpeed * dt);
  const Quat q = RotateTowards(transform().rotation(), x.rotation(), kApproachTurn * dt);
  transform().setPosition(p);
  transform().setRotation(q);
  // The steps land on their targets exactly, so arrival is an exact match of the values set.
  return p == x.position() && q == x.rotation();
}

// The steps take 1 as the end of the state. Without an Animator every wait counts as over, so the
// sequence still runs through, but the branches for earlier times, which move the character and
// the door, are passed by.
float DriveVehicle::StateTime() {
  Animator* a = m_Animator.get();
  return a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 1.0f;
}

// Restarting the state brings its time back to 0. Without that the next status would still read a
// time of 1 or more and end on its first frame.
void DriveVehicle::Advance(const char* parameter, float value) {
  if (Animator* a = m_Animator.get()) {
    a->SetFloat(parameter, value);
    a->Restart(0, 0);
  }
}

// The angle is a target in the door's local space, not an amount to add, so repeated calls stop
// there: from 0 to 45 at 300 degrees per second takes 0.15 seconds.
void DriveVehicle::TurnDoor(Transform* d, float degrees, float speed, float dt) {
  if (d) d->setLocalRotation(RotateTowards(d->localRotation(), Euler(0, degrees, 0), speed * dt));
}

void DriveVehicle::ClaimVehicle(bool recordDriving) {
  AIVehicle* ai = m_AIVehicle.get();
  if (!ai) return;
  if (IsPlayer()) ai->vehicleStatus = AIVehicle::DrivenByPlayer;
  // A driver character drives while its record says so; once a hit has cleared that, the
  // vehicle stays out of the traffic's control although the driver still sits in it.
  else if (recordDriving) ai->vehicleStatus = AIVehicle::DrivenByAI;
}

void DriveVehicle::HandToVehicleCamera(const CameraViewSetting& view, Transform& vehicle) {
  TrafficManager* traffic = TrafficManager::Instance();
  if (!traffic) return;
  Show(traffic->playerCamera, false);
  VehicleCamera* cam = traffic->vehicleCamera.get();
  if (!cam) return;
  // Framing is taken once per ride, so the camera's own smoothing and view switching carry on.
  if (cam->target.get() != &vehicle || !cam->gameObject().activeSelf()) cam->SetView(view, &vehicle);
  cam->gameObject().SetActive(true);
  cam->set_enabled(true);
}

// Switching the vehicle camera's object off also makes HandToVehicleCamera take the framing afresh
// on the next ride, even in the same vehicle.
void DriveVehicle::BackToPlayerCamera() {
  TrafficManager* traffic = TrafficManager::Instance();
  if (!traffic) return;
  Show(traffic->playerCamera, true);
  if (VehicleCamera* cam = traffic->vehicleCamera.get()) {
    cam->set_enabled(false);
    cam->gameObject().SetActive(false);
  }
}

void DriveVehicle::PlayDoorSound(bool open) {
  CarController* c = m_VehicleControl.get();
  if (!c) return;
  if (open) c->OpenDoorSound();
  else c->CloseDoorSound();
}

void DriveVehicle::LetGoOfVehicle() {
  transform().SetParent(nullptr, true);
  ComponentsStatus(true);
}

// The first step of getting on: the seated animation from its start, at status 1.
void DriveVehicle::PlayRide(Animator* anim, const char* statusParam, const char* driveFlag, const char* state) {
  if (!anim) return;
  anim->Restart(0, 0);
  anim->SetFloat(statusParam, 1);
  anim->SetBool(driveFlag, true);
  anim->Play(state, 0);
}

// Goes through the statuses in the order Idle, OpenDoor, inCar, RollDoor, Sit, OutCar, CloseDoor
// and back to Idle. One status is handled per call and the time is read once beforehand, so a
// change takes effect on the next frame. The animator's CarStatus runs alongside from 1 to 6.
void DriveVehicle::CarStep(float dt) {
  Animator* anim = m_Animator.get();
  Transform* handle = handleTrigger.get();
  Transform* seat = sitPoint.get();
  CarComponents* record = carComponents.get();
  if (!handle || !seat) {  // the vehicle went away mid-sequence
    gettingOnCar = false;
    LetGoOfVehicle();
    playerCarStatus = PlayerCarStatus::Idle;
    return;
  }
  const float t = StateTime();
  switch (playerCarStatus) {
    case PlayerCarStatus::Idle:
      // Attached before it reaches the handle, so a vehicle that rolls meanwhile carries the
      // character along.
      transform().SetParent(seat, true);
      ComponentsStatus(false);
      if (Approach(*handle, dt)) {
        PlayRide(anim, "CarStatus", "DriveCar", "Drive Car");
        PlayDoorSound(true);
        playerCarStatus = PlayerCarStatus::OpenDoor;
      }
      break;
    case PlayerCarStatus::OpenDoor:
      // The end is tested before the door's span, because a time of 1 also passes the test for
      // 0.6. The other statuses rely on the same order.
      if (t >= 1) {
        Advance("CarStatus", 2);
        playerCarStatus = PlayerCarStatus::inCar;
      } else if (t > 0.6f) {
        TurnDoor(door.get(), 45, 300, dt);
      }
      break;
    case PlayerCarStatus::inCar:
      if (record) {
        // Written while getting in and only read in Sit, so a flag cleared during the ride stays
        // cleared.
        record->driving = !IsPlayer();
        if (!IsPlayer()) record->driver = &transform();
      }
      if (t >= 1) {
        Advance("CarStatus", 3);
        playerCarStatus = PlayerCarStatus::RollDoor;
      } else if (t > 0.3f) {
        // The slide has the last 0.7 of the state to finish: with a state of one second that is
        // room for 2.1 metres at the approach speed.
        Approach(*seat, dt);
      } else {
        // The parent is the seat, so no local rotation means facing as the seat does; the turn
        // begins before the slide.
        transform().setLocalRotation(RotateTowards(transform().localRotation(), Quat(1, 0, 0, 0), 500 * dt));
      }
      break;
    case PlayerCarStatus::RollDoor:
      if (t >= 1) {
        if (anim) {
          anim->SetFloat("CarStatus", 4);
          anim->Restart(0, 0);
        }
        PlayDoorSound(false);
        playerCarStatus = PlayerCarStatus::Sit;
      } else if (t > 0.5f) {
        TurnDoor(door.get(), 0, 250, dt);
      }
      break;
    case PlayerCarStatus::Sit: {
      if (IsPlayer() && record) HandToVehicleCamera(record->cameraViewSetting, record->transform());
      ClaimVehicle(record && record->driving);
      // Read on every frame but acted on only once the state has ended, so a press while still
      // settling is lost and not kept for later.
      const bool leave = IsPlayer() ? InteractionPressed() : drive;
      if (t >= 1 && leave) {
        TriggerExitUI(false);
        TriggerControls(-1);
        TriggerControls(0);
        // Getting out ends back at the handle, where a flag still true would send a driver
        // character straight in again.
        drive = false;
        if (anim) {
          anim->SetFloat("CarStatus", 5);
          anim->Restart(0, 0);
        }
        // Comes after ClaimVehicle in this frame, and OutCar no longer claims, so this value is
        // the one that remains.
        if (AIVehicle* ai = m_AIVehicle.get()) ai->vehicleStatus = AIVehicle::EmptyOn;
        PlayDoorSound(true);
        playerCarStatus = PlayerCarStatus::OutCar;
      }
      break;
    }
    case PlayerCarStatus::OutCar:
      if (t >= 1) {
        Advance("CarStatus", 6);
        playerCarStatus = PlayerCarStatus::CloseDoor;
        // Set only by a helicopter ride. Letting go of it here keeps a later car ride from
        // switching that helicopter's engine again.
        if (HeliControls* heli = heliControls.get()) {
          heli->engineEnabled = false;
          heliControls.reset();
        }
      } else if (t > 0.3f) {
        // The door opens between 0.1 and 0.3 of the state, and only then does the character move
        // out to the handle.
        Approach(*handle, dt);
      } else if (t > 0.1f) {
        TurnDoor(door.get(), 45, 250, dt);
      }
      break;
    case PlayerCarStatus::CloseDoor:
      if (IsPlayer()) BackToPlayerCamera();
      if (t > 0.5f) {
        // Clearing the flag stops Update from calling this again; the status returns to Idle below
        // so the next ride starts from the approach.
        gettingOnCar = false;
        transform().SetParent(nullptr, true);
        ComponentsStatus(true);
        PlayDoorSound(false);
        // Upright again, facing where he faced.
        transform().setRotation(Euler(0, ToEuler(transform().rotation()).y, 0));
        playerCarStatus = PlayerCarStatus::Idle;
      } else if (t > 0.2f) {
        // The door is looked up from the handle's own vehicle; 45 degrees at 250 per second needs
        // 0.18 seconds, and closing stops at half the state's time whether finished or not.
        CarComponents* onHandle = RootOf(*handle).GetComponent<CarComponents>();
        TurnDoor(onHandle ? onHandle->door.get() : nullptr, 0, 250, dt);
        if (anim) anim->SetBool("DriveCar", false);
      }
      break;
  }
}

// The car sequence without the door: Idle, GettingOn, Sit, GettingOff, with BikeStatus running
// from 1 to 3.
void DriveVehicle::BikeStep(float dt) {
  Animator* anim = m_Animator.get();
  BikeComponents* record = bikeComponents.get();
  Transform* handle = handleTrigger.get();
  Transform* seat = sitPoint.get();
  // The record is required here, unlike in CarStep, because the steps below use it without testing
  // it.
  if (!handle || !seat || !record) {
    gettingOnBike = false;
    LetGoOfVehicle();
    playerBikeStatus = PlayerBikeStatus::Idle;
    return;
  }
  const float t = StateTime();
  switch (playerBikeStatus) {
    case PlayerBikeStatus::Idle:
      transform().SetParent(seat, true);
      ComponentsStatus(false);
      if (Approach(*handle, dt)) {
        PlayRide(anim, "BikeStatus", "DriveBike", "Drive Bike");
        playerBikeStatus = PlayerBikeStatus::GettingOn;
      }
      break;
    case PlayerBikeStatus::GettingOn:
      record->driving = !IsPlayer();
      if (!IsPlayer()) record->driver = &transform();
      if (t >= 1) {
        Advance("BikeStatus", 2);
        playerBikeStatus = PlayerBikeStatus::Sit;
      } else if (t > 0.4f) {
        // Until 0.4 of the state the character stays at the handle; the rest is for the slide onto
        // the seat.
        Approach(*seat, dt);
      }
      break;
    case PlayerBikeStatus::Sit: {
      if (IsPlayer()) HandToVehicleCamera(record->cameraViewSetting, record->transform());
      ClaimVehicle(record->driving);
      const bool leave = IsPlayer() ? InteractionPressed() : drive;
      if (t >= 1 && leave) {
        TriggerExitUI(false);
        TriggerControls(-1);
        TriggerControls(0);
        drive = false;
        if (anim) {
          anim->SetFloat("BikeStatus", 3);
          anim->Restart(0, 0);
        }
        if (AIVehicle* ai = m_AIVehicle.get()) ai->vehicleStatus = AIVehicle::EmptyOn;
        playerBikeStatus = PlayerBikeStatus::GettingOff;
      }
      break;
    }
    case PlayerBikeStatus::GettingOff:
      if (IsPlayer()) BackToPlayerCamera();
      // Ends at 0.8, ahead of the state's end, so the way back to the handle has the span from 0.4
      // to 0.8.
      if (t > 0.8f) {
        gettingOnBike = false;
        transform().SetParent(nullptr, true);
        ComponentsStatus(true);
        // Only the heading is kept: a character left at pitch 10, heading 90 and roll 15 by a
        // leaning bike ends at 0, 90, 0.
        transform().setRotation(Euler(0, ToEuler(transform().rotation()).y, 0));
        playerBikeStatus = PlayerBikeStatus::Idle;
      } else if (t > 0.4f) {
        Approach(*handle, dt);
        if (anim) anim->SetBool("DriveBike", false);
      }
      break;
  }
}

}  // namespace cape
