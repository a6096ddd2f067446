// The bike: stands on its two wheels unheld, rides off under throttle, leans into the side it is
// steered to while its body stays upright, turns that way, and sleeps when parked.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/BikeController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

class BikeControllerTest : public ::testing::Test {
protected:
  // The ground slab is 1 m thick and centred at y = -0.5, so its top lies at y = 0. The bike's box
  // spans 0.35 to 1.15 m above its origin, which leaves it clear of the ground: the bike has to be
  // held up by its controller and not by its box.
  void SetUp() override {
    GameObject* ground = world.Spawn("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(3000, 1, 3000);
    GameObject* o = world.Spawn("Bike");
    o->layer = 13;
    o->transform().setPosition(Vec3(0, 0.05f, 0));
    auto* box = o->AddComponent<BoxCollider>();
    box->size = Vec3(0.5f, 0.8f, 1.9f);
    box->center = Vec3(0, 0.75f, 0);
    body = o->AddComponent<Rigidbody>();
    body->mass = 220;
    ai = o->AddComponent<AIVehicle>();
    ai->vehicleStatus = AIVehicle::DrivenByAI;
    model = world.Spawn("Model");
    model->transform().SetParent(&o->transform(), false);
    // The model sits 0.7 m above the bike's origin so that a lean about the ground line also moves
    // it sideways. A lean of 12.4 degrees shifts it by 0.7 x sin(12.4) = 0.15 m, the least the
    // turning test accepts.
    model->transform().setLocalPosition(Vec3(0, 0.7f, 0));
    bike = o->AddComponent<BikeController>();
    bike->leanParts.push_back(&model->transform());
    world.Step(25);
  }
  // Holds the inputs; returns the largest roll of the body (degrees either way) on the way.
  float Hold(float seconds, float throttle, float steer) {
    float most = 0;
    // Adding 0.5 rounds to the nearest frame, so a quotient that lands just under a whole number,
    // such as 74.9999 for 1.5 s, still gives 75 frames.
    for (int i = 0; i < static_cast<int>(seconds / world.dt + 0.5f); ++i) {
      bike->SetInputs(throttle, steer);
      world.Step();
      most = std::max(most, std::abs(bike->roll()));
    }
    return most;
  }

  SceneTestContext world{0.02f};
  Rigidbody* body = nullptr;
  AIVehicle* ai = nullptr;
  BikeController* bike = nullptr;
  GameObject* model = nullptr;
};

TEST_F(BikeControllerTest, StandsRidesOffAndLeansIntoItsTurns) {
  EXPECT_GT(bike->transform().up().y, 0.999f) << "standing on two wheels unheld";
  EXPECT_LT(Hold(3, 1, 0), 2);
  EXPECT_GT(bike->vehicleSpeed, 25) << "3 s of throttle";
  EXPECT_NEAR(bike->transform().position().x, 0, 0.5f) << "straight on";
  struct Case {
    float steer;
    float side;  // +1 right, -1 left
  } cases[] = {{0.6f, 1}, {-0.6f, -1}};
  // Multiplying by the side folds both directions into one set of checks. The order matters, since
  // the second turn starts from the speed and heading the first one left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steer);
    const float yaw0 = bike->transform().eulerAngles().y;
    EXPECT_LT(Hold(1.5f, 0.4f, c.steer), 5) << "the body itself stays upright";
    EXPECT_GT(bike->leanAngle * c.side, 10) << "leans into the turn";
    EXPECT_LE(std::abs(bike->leanAngle), bike->maxLean + 1e-3f);
    EXPECT_LT(model->transform().right().y * c.side, -0.15f) << "the model tips to the inside";
    const Vec3 m = bike->transform().InverseTransformPoint(model->transform().position());
    EXPECT_GT(m.x * c.side, 0.15f) << "about the tyres' ground line, so its top swings inwards";
    float turned = bike->transform().eulerAngles().y - yaw0;
    // Brings the difference back into -180..180 when the yaw crosses its wrap: from 350 to 20
    // degrees reads as -330 and becomes +30. This only works for turns of less than half a circle.
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    EXPECT_GT(turned * c.side, 20) << "turned the way it was steered";
    // Rides straight for 1.5 s so that the next case, and the upright check after the loop, do not
    // start with the lean of this turn.
    Hold(1.5f, 0.4f, 0);
  }
  EXPECT_NEAR(bike->leanAngle, 0, 2) << "upright again on a straight";
}

// Reverse is a slow push with a top speed of its own; full steering at speed turns the bike
// without spinning it (the lock narrows with speed to what the tyres hold).
TEST_F(BikeControllerTest, ReverseHasATopSpeedAndFullLockAtSpeedDoesNotSpin) {
  float slowest = 0;
  for (int i = 0; i < 375; ++i) {  // 7.5 s of full reverse
    bike->SetInputs(-1, 0);
    world.Step();
    slowest = std::min(slowest, bike->vehicleSpeed);
  }
  EXPECT_LT(bike->vehicleSpeed, -5) << "it does reverse";
  EXPECT_GE(slowest, -bike->reverseTopSpeed - 1) << "no faster than its reverse top speed";
  Hold(2, 1, 0);  // brakes, then rides forward

  for (int i = 0; i < 500 && bike->vehicleSpeed < 66; ++i) Hold(0.02f, 1, 0);
  ASSERT_GE(bike->vehicleSpeed, 66);
  for (float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    float turned = 0, slip = 0;
    Vec3 heading = bike->transform().forward();
    for (int i = 0; i < 75; ++i) {  // 1.5 s at full lock
      Hold(0.02f, 0.3f, steer);
      const Vec3 now = bike->transform().forward();
      turned += std::abs(SignedAngle(heading, now, Vec3(0, 1, 0)));
      heading = now;
      Vec3 v = body->velocity();
      v.y = 0;
      if (Magnitude(v) > 3) slip = std::max(slip, std::abs(SignedAngle(Normalized(v), Vec3(now.x, 0, now.z), Vec3(0, 1, 0))));
    }
    EXPECT_GT(turned, 20) << "it turns";
    EXPECT_LT(turned, 120) << "but does not spin round";
    EXPECT_LT(slip, 15) << "its tyres hold: it goes where it points";
    Hold(2, 0.5f, 0);
  }
}

TEST_F(BikeControllerTest, AParkedBikeHoldsStillAndSleeps) {
  // The status changes only after SetUp has let the driven bike settle, so the position taken next
  // is one at rest.
  ai->vehicleStatus = AIVehicle::EmptyOff;
  const Vec3 at = bike->transform().position();
  Hold(3, 1, 0.5f);  // nobody drives it: the inputs do nothing
  EXPECT_LT(Distance(bike->transform().position(), at), 0.05f);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_GT(bike->transform().up().y, 0.999f);
}

}  // namespace
}  // namespace cape::test
