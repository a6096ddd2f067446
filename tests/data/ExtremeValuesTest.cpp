// Values that load but break physics or arithmetic a few frames later: a torque of 1e38, a
// wheel of radius 0 or 1e9, a box as large as an int, a reward or an ad timer beyond an int.
// Each is refused at load with the file and the place; values at the edges of the ranges still
// drive a car for seconds with every position finite. Long values quoted in a refusal keep
// their start only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/data/DataError.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/BikeController.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

class ExtremeValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    assets.WriteProject({"Scene"});
    world.UseAssets(assets.dir);
  }
  std::string Scene() const { return assets.dir + "/scenes/Scene.json"; }
  TempAssets assets;
  SceneTestContext world{0.02f};
};

TEST_F(ExtremeValuesTest, ValuesThatBreakPhysicsOrArithmeticAreRefusedAtLoad) {
  struct Case {
    const char* component;
    const char* expected;  // after "<file>: /objects/0/components/0/fields/"
  };
  const Case cases[] = {
      {R"({"type": "CarController", "fields": {"motorTorque": 1e38}})", "motorTorque: must lie between 0 and 100000, found 1e+38"},
      {R"({"type": "CarController", "fields": {"suspensionStiffness": -1}})", "suspensionStiffness: must lie between 1 and 1000, found -1"},
      {R"({"type": "CarController", "fields": {"wheelRadius": 0}})", "wheelRadius: must lie between 0.05 and 3, found 0"},
      {R"({"type": "CarController", "fields": {"wheelRadius": 1e9}})", "wheelRadius: must lie between 0.05 and 3, found 1000000000.0"},
      {R"({"type": "CarController", "fields": {"brakeForce": -5}})", "brakeForce: must lie between 0 and 1e+06, found -5"},
      {R"({"type": "BikeController", "fields": {"wheelRadius": 1e9}})", "wheelRadius: must lie between 0.05 and 3, found 1000000000.0"},
      {R"({"type": "BikeController", "fields": {"driveForce": 1e30}})", "driveForce: must lie between 0 and 1e+06, found 1e+30"},
      {R"({"type": "BoxCollider", "fields": {"size": [2147483647, 1, 1]}})",
       "size: no component may exceed 100000, found [2147483647,1,1]"},
      {R"({"type": "SphereCollider", "fields": {"radius": 1e9}})", "radius: must not exceed 100000, found 1000000000.0"},
      {R"({"type": "CapsuleCollider", "fields": {"height": 3e38}})", "height: must not exceed 100000, found 3e+38"},
      {R"({"type": "My_Level", "fields": {"completionReward": 2147483647}})",
       "completionReward: must lie between 0 and 1000000, found 2147483647"},
      {R"({"type": "AdNetworkConfig", "fields": {"closableAfterSeconds": 1e38}})",
       "closableAfterSeconds: must lie between 0 and 3600, found 1e+38"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadErrorOfComponents(assets, world, c.component), Scene() + ": /objects/0/components/0/fields/" + c.expected)
        << c.component;
  }
  // The edges themselves load.
  EXPECT_EQ(LoadErrorOfComponents(assets, world, R"({"type": "CarController", "fields": {"motorTorque": 100000,
      "wheelRadius": 3, "suspensionStiffness": 1}}, {"type": "BoxCollider", "fields": {"size": [100000, 0, 100000]}})"),
            "");
}

TEST_F(ExtremeValuesTest, ALongBadValueIsQuotedByItsStart) {
  const std::string key(5 * 1024 * 1024, 'k');
  const std::string error =
      LoadErrorOfComponents(assets, world, R"({"type": "BoxCollider", "fields": {")" + key + R"(": 1}})");
  ASSERT_FALSE(error.empty());
  EXPECT_LT(error.size(), 8000u) << error.substr(0, 200);
  EXPECT_NE(error.find(Scene() + ": /objects/0/components/0/fields/kkkk"), std::string::npos) << error.substr(0, 200);
  EXPECT_NE(error.find(" bytes)"), std::string::npos) << error.substr(0, 400);
}

// Data that multiplies the work of every frame or every copy is refused where it repeats.
TEST_F(ExtremeValuesTest, RepeatedComponentsAndChildrenAreRefusedAtTheirPlace) {
  std::string colliders;
  for (int i = 0; i < 17; ++i) colliders += std::string(i ? ", " : "") + R"({"type": "BoxCollider"})";
  EXPECT_EQ(LoadErrorOfComponents(assets, world, colliders),
            Scene() + ": /objects/0/components/16: more than 16 BoxCollider components on one object, the most of one type an "
                      "object may have");
  std::string children;
  for (int i = 0; i < 10001; ++i) children += std::string(i ? ", " : "") + "{}";
  assets.Write("scenes/Scene.json", R"({"objects": [{"name": "Holder", "children": [)" + children + "]}]}");
  try {
    world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
    ADD_FAILURE() << "10001 children loaded";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()),
              Scene() + ": /objects/0/children: 10001 children of one object, more than the 10000 an object may have");
  }
  // A template of 20001 objects (in two levels) is refused for every copy it would make.
  std::string rows;
  for (int i = 0; i < 20; ++i) {
    std::string row;
    for (int j = 0; j < 1000; ++j) row += std::string(j ? ", " : "") + "{}";
    rows += std::string(i ? ", " : "") + R"({"children": [)" + row + "]}";
  }
  const std::string templ = assets.Write("templates/Big.json", R"({"name": "Big", "children": [)" + rows + "]}");
  assets.Write("scenes/Scene.json", R"({"objects": [{"template": "templates/Big.json"}]})");
  try {
    world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
    ADD_FAILURE() << "a template of 20021 objects loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("the template holds 20021 objects, more than the 20000 one template may hold"),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find(templ), std::string::npos) << e.what();
  }
}

// A car at the edges of the ranges: full throttle and steering for six seconds on flat ground.
TEST_F(ExtremeValuesTest, CarsAtTheEdgesOfTheRangesKeepFinitePositions) {
  struct Case {
    const char* what;
    float torque, wheelRadius, stiffness, travel;
  };
  const Case cases[] = {
      {"the strongest engine on the smallest wheels", 100000, 0.05f, 1000, 0},
      {"the strongest engine on the largest wheels, softest springs", 100000, 3, 1, 3},
      {"no torque, stiffest springs", 0, 0.35f, 1000, 0.3f},
  };
  GameObject* ground = world.Spawn("Ground");
  ground->transform().setPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->size = Vec3(3000, 1, 3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = world.Spawn("Car");
    o->transform().setPosition(Vec3(0, 1, 0));
    o->AddComponent<BoxCollider>()->size = Vec3(1.8f, 0.7f, 4.2f);
    o->AddComponent<Rigidbody>()->mass = 1200;
    o->AddComponent<AIVehicle>()->vehicleStatus = AIVehicle::DrivenByAI;
    auto* car = o->AddComponent<CarController>();
    car->motorTorque = c.torque;
    car->wheelRadius = c.wheelRadius;
    car->suspensionStiffness = c.stiffness;
    car->suspensionTravel = c.travel;
    for (int i = 0; i < 300; ++i) {
      car->SetInputs(1, i < 150 ? 1.0f : -1.0f, false);
      world.Step();
      const Vec3 p = o->transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
    }
    Destroy(o);
    world.Step();
  }
}

}  // namespace
}  // namespace cape::test
