#pragma once
// A flat ground and a 1200 kg saloon on it, with helpers that hold the driving inputs.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

class CarFixture : public ::testing::Test {
protected:
  void SetUp() override {
    GameObject* ground = world.Spawn("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(3000, 1, 3000);
  }

  // A 1200 kg saloon resting on its wheels, facing +Z; `status` says who drives it.
  CarController* SpawnCar(int status = AIVehicle::DrivenByAI, Vec3 at = Vec3(0, 0.7f, 0), float yaw = 0) {
    GameObject* o = world.Spawn("Car");
    o->tag = "Vehicle";
    o->layer = 13;  // "Vehicles"
    o->transform().setPosition(at);
    o->transform().setRotation(Euler(0, yaw, 0));
    auto* box = o->AddComponent<BoxCollider>();
    box->size = Vec3(1.8f, 0.7f, 4.2f);
    box->center = Vec3(0, 0.3f, 0);
    body = o->AddComponent<Rigidbody>();
    body->mass = 1200;
    ai = o->AddComponent<AIVehicle>();
    ai->vehicleStatus = status;
    source = o->AddComponent<AudioSource>();
    car = o->AddComponent<CarController>();
    car->engineSource = source;
    world.Step(25);  // settle on the springs
    return car;
  }

  // Runs frames with the inputs held; returns the lowest "up" of the body seen on the way.
  float Hold(float seconds, float throttle, float steer = 0, bool handbrake = false) {
    float lowestUp = 1;
    const int frames = static_cast<int>(seconds / world.dt + 0.5f);
    for (int i = 0; i < frames; ++i) {
      car->SetInputs(throttle, steer, handbrake);
      world.Step();
      lowestUp = std::min(lowestUp, car->transform().up().y);
    }
    return lowestUp;
  }
  // Throttle until the car reaches `kmh` (at most 20 s).
  void ReachSpeed(float kmh) {
    for (int i = 0; i < 1000 && car->vehicleSpeed < kmh; ++i) Hold(world.dt, 1);
  }

  float Yaw() const { return ToEuler(car->transform().rotation()).y; }

  SceneTestContext world{0.02f};
  CarController* car = nullptr;
  Rigidbody* body = nullptr;
  AIVehicle* ai = nullptr;
  AudioSource* source = nullptr;
};

}  // namespace cape::test
