// The car against what a driver expects of it: it pulls away and shifts up, reaches and holds
// its top speed, reverses, turns at full lock without rolling over, slides under the handbrake,
// sleeps when parked, and revs its engine sound.
#include <cmath>

#include "tests/kit/CarFixture.h"

namespace cape::test {
namespace {

class CarControllerTest : public CarFixture {};

TEST_F(CarControllerTest, RestsLevelOnItsSpringsAtIdle) {
  SpawnCar();
  world.Step(50);
  EXPECT_NEAR(car->vehicleSpeed, 0, 0.5f);
  EXPECT_GT(car->transform().up().y, 0.999f);
  EXPECT_TRUE(car->neutralGear);
  EXPECT_NEAR(car->motorRPM, car->idleRPM, 50);
  for (int w = 0; w < 4; ++w) {
    EXPECT_TRUE(car->vehicle()->grounded(w)) << w;
    EXPECT_GT(car->vehicle()->compression(w), 0.05f) << w;  // carrying the weight
    EXPECT_LT(car->vehicle()->compression(w), 0.9f) << w;   // not bottomed out
  }
}

TEST_F(CarControllerTest, ThreeSecondsOfThrottlePassTwentyAndShiftUp) {
  SpawnCar();
  const float z0 = car->transform().position().z;
  Hold(3, 1);
  EXPECT_GT(car->vehicleSpeed, 20);
  EXPECT_GT(car->transform().position().z, z0 + 5);  // forward is +Z
  EXPECT_FALSE(car->neutralGear);
  EXPECT_GE(car->currentGear, 1);
  EXPECT_GT(car->motorRPM, car->idleRPM + 500);
  // Kept straight: no sideways drift.
  EXPECT_NEAR(car->transform().position().x, 0, 0.5f);
  const int gearAtThree = car->currentGear;
  Hold(6, 1);
  EXPECT_GT(car->currentGear, gearAtThree);
  EXPECT_LE(car->motorRPM, car->maxRPM);
}

TEST_F(CarControllerTest, HoldsItsTopSpeed) {
  SpawnCar();
  car->topSpeed = 70;
  Hold(25, 1);
  EXPECT_GT(car->vehicleSpeed, 60);
  EXPECT_LT(car->vehicleSpeed, 73);
}

TEST_F(CarControllerTest, BrakesThenReversesOnNegativeThrottle) {
  SpawnCar();
  ReachSpeed(40);
  Hold(0.6f, -1);
  EXPECT_LT(car->vehicleSpeed, 30);  // braking, not yet reversing
  EXPECT_GT(car->vehicleSpeed, 5);
  Hold(5, -1);
  EXPECT_LT(car->vehicleSpeed, -5);
  EXPECT_EQ(car->currentGear, -1);
}

// Full throttle and full lock at speed, to either side: the car turns the way it is steered
// and keeps its wheels on the ground.
struct TurnCase {
  const char* name;
  float kmh;
  float steer;
};
class CarTurnTest : public CarControllerTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(CarTurnTest, FullLockDoesNotRoll) {
  const TurnCase& c = GetParam();
  SpawnCar();
  ReachSpeed(c.kmh);
  ASSERT_GE(car->vehicleSpeed, c.kmh);
  const Vec3 heading0 = car->transform().forward();
  const float lowestUp = Hold(4, 1, c.steer);
  EXPECT_GT(lowestUp, 0.85f) << "rolled";
  EXPECT_GT(car->transform().up().y, 0.97f);
  const float turned = SignedAngle(heading0, car->transform().forward(), Up);
  EXPECT_GT(turned * c.steer, 60) << "turned " << turned;  // positive steer turns right
}

INSTANTIATE_TEST_SUITE_P(Turns, CarTurnTest,
                         ::testing::Values(TurnCase{"Right60", 60, 1}, TurnCase{"Left60", 60, -1},
                                           TurnCase{"Right90", 90, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarControllerTest, SteeringNarrowsWithSpeed) {
  SpawnCar();
  Hold(0.5f, 0, 1);
  const float standstillLock = car->steerAngle();
  EXPECT_NEAR(standstillLock, car->maxSteerAngle, 1);
  ReachSpeed(90);
  Hold(0.5f, 1, 1);
  EXPECT_LT(car->steerAngle(), standstillLock * 0.6f);
  EXPECT_GT(car->steerAngle(), car->highSpeedSteerAngle - 0.01f);
}

TEST_F(CarControllerTest, HandbrakeTurnSlidesTheTail) {
  SpawnCar();
  ReachSpeed(50);
  bool slid = false;
  for (int i = 0; i < 50 && !slid; ++i) {
    Hold(world.dt, 0, 1, true);
    slid = car->sliding();
  }
  EXPECT_TRUE(slid);
  // The rear has lost more grip than the front.
  EXPECT_LT(std::min(car->vehicle()->skid(2), car->vehicle()->skid(3)),
            std::min(car->vehicle()->skid(0), car->vehicle()->skid(1)));
}

TEST_F(CarControllerTest, ParkedCarSleepsAndIgnoresThrottle) {
  SpawnCar(AIVehicle::EmptyOff);
  const Vec3 p0 = car->transform().position();
  Hold(2, 1);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_LT(Distance(car->transform().position(), p0), 0.05f);
  // Once driven it wakes up and goes.
  ai->vehicleStatus = AIVehicle::DrivenByAI;
  Hold(2, 1);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_GT(car->vehicleSpeed, 10);
}

TEST_F(CarControllerTest, EnginePitchFollowsTheRevs) {
  SpawnCar();
  world.Step(5);
  const float idlePitch = source->pitch;
  EXPECT_NEAR(idlePitch, car->minEnginePitch, 0.05f);
  Hold(2, 1);
  EXPECT_GT(source->pitch, idlePitch + 0.2f);
  EXPECT_LE(source->pitch, car->maxEnginePitch);
}

}  // namespace
}  // namespace cape::test
