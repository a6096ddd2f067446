// Getting in and out of a car and a bike, for the player (the interaction button) and a driver
// character (`drive`): the order of the states, how long each lasts on the game's humanoid
// animator (each state ends at its own share of its animation), what the door and the body do
// on the way, and the vehicle record and traffic status while seated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/input/VirtualInput.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/SceneTestContext.h"
#include "vehicles/BikeComponents.h"
#include "vehicles/CarComponents.h"
#include "vehicles/DriveVehicle.h"

namespace cape::test {
namespace {

constexpr float kDt = 0.02f;

class DriveVehicleTest : public ::testing::Test {
protected:
  // A vehicle at the origin: its handle volume 1 m to its left, its seat in the middle.
  void Vehicle(bool car) {
    vehicle = world.Spawn(car ? "Car" : "Bike");
    ai = vehicle->AddComponent<AIVehicle>();
    ai->vehicleStatus = AIVehicle::EmptyOn;
    handle = world.Spawn("Handle", vehicle);
    handle->tag = "HandleTrigger";
    handle->transform().setLocalPosition(Vec3(-1, 0, 0));
    handleBox = handle->AddComponent<BoxCollider>();
    handleBox->isTrigger = true;
    seat = world.Spawn("Seat", vehicle);
    seat->transform().setLocalPosition(Vec3(0, 0.5f, 0));
    if (car) {
      carRecord = vehicle->AddComponent<CarComponents>();
      door = world.Spawn("Door", vehicle);
      carRecord->handleTrigger = &handle->transform();
      carRecord->sitPoint = &seat->transform();
      carRecord->door = &door->transform();
    } else {
      bikeRecord = vehicle->AddComponent<BikeComponents>();
      bikeRecord->handleTrigger = &handle->transform();
      bikeRecord->sitPoint = &seat->transform();
    }
  }
  // The humanoid 30 cm from the handle, on the game's animator.
  void Person(AgentType type) {
    person = world.Spawn("Person");
    person->transform().setPosition(Vec3(-1.3f, 0, 0));
    animator = person->AddComponent<Animator>();
    animator->controller =
        AnimatorControllerRef{AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json")};
    drive = person->AddComponent<DriveVehicle>();
    drive->agentType = type;
    world.Step();
    drive->drive = false;  // a driver character starts with the wish; here it waits for the test
  }
  int CarState() const { return static_cast<int>(drive->playerCarStatus); }
  int BikeState() const { return static_cast<int>(drive->playerBikeStatus); }
  void Want() {
    if (drive->agentType == AgentType::Player) VirtualInput::Layer(1).SetButtonDown("VehicleInteraction");
    else drive->drive = true;
  }
  void Release() {
    if (drive->agentType == AgentType::Player) VirtualInput::Layer(1).SetButtonUp("VehicleInteraction");
  }
  // One frame in the handle volume (as the physics reports it) with the wish to get in.
  void GetIn() {
    Want();
    drive->OnTriggerStay(*handleBox);
    Release();
  }
  // Seated, asks to leave from the first frame on (the player presses the button every other
  // frame, a driver character's wish stays); the frames until the state changes.
  template <class F> int FramesUntilLeaving(F state, int limit = 400) {
    const int from = state();
    for (int i = 1; i <= limit; ++i) {
      if (i % 2) Want();
      else Release();
      world.Step();
      if (state() != from) {
        Release();
        return i;
      }
    }
    return -1;
  }
  // Steps until the state read by `state` changes (or `limit` frames); the frames it took.
  template <class F> int FramesUntilChange(F state, int limit = 400) {
    const int from = state();
    for (int i = 1; i <= limit; ++i) {
      world.Step();
      if (state() != from) return i;
    }
    return -1;
  }

  SceneTestContext world{kDt};
  GameObject* vehicle = nullptr;
  GameObject* handle = nullptr;
  GameObject* seat = nullptr;
  GameObject* door = nullptr;
  GameObject* person = nullptr;
  BoxCollider* handleBox = nullptr;
  CarComponents* carRecord = nullptr;
  BikeComponents* bikeRecord = nullptr;
  AIVehicle* ai = nullptr;
  Animator* animator = nullptr;
  DriveVehicle* drive = nullptr;
};

// How long each state lasts: its exit share of the length of the animation it plays.
struct Stage {
  int state;      // the status while it lasts
  float seconds;  // share x animation length
};

class DriveVehicleCarTest : public DriveVehicleTest, public ::testing::WithParamInterface<AgentType> {};

TEST_P(DriveVehicleCarTest, TheCarSequenceRunsEachStateToItsShareOfItsAnimation) {
  const AgentType type = GetParam();
  Vehicle(true);
  Person(type);
  GetIn();
  ASSERT_TRUE(drive->gettingOnCar);
  // Walking to the handle (0.3 m at 3 m/s, turning at 250 degrees/s: 0.1 s), then the door.
  EXPECT_NEAR(FramesUntilChange([&] { return CarState(); }) * kDt, 0.1f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::OpenDoor);
  EXPECT_LT(Distance(person->transform().position(), handle->transform().position()), 1e-4f);
  EXPECT_TRUE(animator->GetBool("DriveCar"));

  // OpenDoor: all of "Drive Car" (1 s); the door swings only after 0.6 of it.
  world.RunSeconds(0.5f);
  EXPECT_NEAR(Angle(door->transform().localRotation(), Quat(1, 0, 0, 0)), 0, 1e-3f) << "before 0.6";
  world.RunSeconds(0.3f);
  EXPECT_GT(Angle(door->transform().localRotation(), Quat(1, 0, 0, 0)), 20) << "after 0.6";
  EXPECT_NEAR((0.8f + FramesUntilChange([&] { return CarState(); }) * kDt), 1.0f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::inCar);

  // inCar: all of "Get In Car" (1.2 s), moving onto the seat after 0.3 of it. The record says
  // who drives: the player drives himself, a driver character drives for the traffic.
  EXPECT_NEAR(FramesUntilChange([&] { return CarState(); }) * kDt, 1.2f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::RollDoor);
  EXPECT_LT(Distance(person->transform().position(), seat->transform().position()), 1e-4f);
  EXPECT_EQ(carRecord->driving, type == AgentType::NPC);
  EXPECT_EQ(carRecord->driver.get(), type == AgentType::NPC ? &person->transform() : nullptr);
  EXPECT_EQ(person->transform().parent(), &seat->transform());

  // RollDoor: all of "Close Door Inside" (0.8 s), the door closing after half of it.
  EXPECT_NEAR(FramesUntilChange([&] { return CarState(); }) * kDt, 0.8f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Sit);
  EXPECT_NEAR(Angle(door->transform().localRotation(), Quat(1, 0, 0, 0)), 0, 1e-3f);

  // Sit: the traffic status follows the driver; the wish to leave, there from the start,
  // counts only once the animation has played through once (2 s).
  world.Step();
  EXPECT_EQ(ai->vehicleStatus, type == AgentType::Player ? AIVehicle::DrivenByPlayer : AIVehicle::DrivenByAI);
  EXPECT_NEAR((1 + FramesUntilLeaving([&] { return CarState(); })) * kDt, 2.0f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::OutCar);
  EXPECT_EQ(ai->vehicleStatus, AIVehicle::EmptyOn);

  // OutCar: all of "Get Out Car" (1.2 s), back at the handle; CloseDoor: half of "Close Door
  // Outside" (0.4 s), then on his own feet, upright, off the seat.
  EXPECT_NEAR(FramesUntilChange([&] { return CarState(); }) * kDt, 1.2f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::CloseDoor);
  EXPECT_LT(Distance(person->transform().position(), handle->transform().position()), 1e-4f);
  EXPECT_NEAR(FramesUntilChange([&] { return CarState(); }) * kDt, 0.4f, 2 * kDt);
  EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Idle);
  EXPECT_FALSE(drive->gettingOnCar);
  EXPECT_EQ(person->transform().parent(), nullptr);
  EXPECT_NEAR(ToEuler(person->transform().rotation()).x, 0, 1e-3f);
  EXPECT_NEAR(ToEuler(person->transform().rotation()).z, 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Agents, DriveVehicleCarTest, ::testing::Values(AgentType::Player, AgentType::NPC),
                         [](const auto& info) { return info.param == AgentType::Player ? "Player" : "Driver"; });

class DriveVehicleBikeTest : public DriveVehicleTest, public ::testing::WithParamInterface<AgentType> {};

TEST_P(DriveVehicleBikeTest, TheBikeSequenceRunsEachStateToItsShareOfItsAnimation) {
  const AgentType type = GetParam();
  Vehicle(false);
  Person(type);
  GetIn();
  ASSERT_TRUE(drive->gettingOnBike);
  EXPECT_NEAR(FramesUntilChange([&] { return BikeState(); }) * kDt, 0.1f, 2 * kDt);
  EXPECT_EQ(drive->playerBikeStatus, PlayerBikeStatus::GettingOn);
  EXPECT_TRUE(animator->GetBool("DriveBike"));

  // GettingOn: all of "Drive Bike" (1 s); still at the handle before 0.4 of it, then onto the seat.
  world.RunSeconds(0.3f);
  EXPECT_LT(Distance(person->transform().position(), handle->transform().position()), 1e-4f) << "before 0.4";
  EXPECT_EQ(bikeRecord->driving, type == AgentType::NPC);
  EXPECT_NEAR(0.3f + FramesUntilChange([&] { return BikeState(); }) * kDt, 1.0f, 2 * kDt);
  EXPECT_EQ(drive->playerBikeStatus, PlayerBikeStatus::Sit);
  EXPECT_LT(Distance(person->transform().position(), seat->transform().position()), 1e-4f);

  // Sit: leaving counts once "Sit On Bike" has played through (2 s).
  world.Step();
  EXPECT_EQ(ai->vehicleStatus, type == AgentType::Player ? AIVehicle::DrivenByPlayer : AIVehicle::DrivenByAI);
  EXPECT_NEAR((1 + FramesUntilLeaving([&] { return BikeState(); })) * kDt, 2.0f, 2 * kDt);
  EXPECT_EQ(drive->playerBikeStatus, PlayerBikeStatus::GettingOff);
  EXPECT_EQ(ai->vehicleStatus, AIVehicle::EmptyOn);

  // GettingOff: 0.8 of "Get Off Bike" (0.8 s), stepping back to the handle after 0.4 of it.
  world.RunSeconds(0.3f);
  EXPECT_LT(Distance(person->transform().position(), seat->transform().position()), 1e-4f) << "before 0.4";
  EXPECT_NEAR(0.3f + FramesUntilChange([&] { return BikeState(); }) * kDt, 0.8f, 2 * kDt);
  EXPECT_EQ(drive->playerBikeStatus, PlayerBikeStatus::Idle);
  EXPECT_FALSE(drive->gettingOnBike);
  EXPECT_EQ(person->transform().parent(), nullptr);
  EXPECT_LT(Distance(person->transform().position(), handle->transform().position()), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Agents, DriveVehicleBikeTest, ::testing::Values(AgentType::Player, AgentType::NPC),
                         [](const auto& info) { return info.param == AgentType::Player ? "Player" : "Driver"; });

}  // namespace
}  // namespace cape::test
