// The traffic manager keeps its number of cars around the camera: new ones come in out of view,
// at the right distance and clear of each other, already driving; cars left far behind are
// cleared, and nothing new comes while spawning is paused.
#include <map>

#include "platform/kit/vehicle/Despawn.h"
#include "platform/kit/vehicle/TrafficManager.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "tests/kit/CarFixture.h"

namespace cape::test {
namespace {

// Stands in for the game's wanted level on the traffic manager's object.
class WantedProbe : public Component, public WantedStatus {
  CAPE_COMPONENT(WantedProbe)
public:
  int level = 0, officers = 0, vehicles = 0;
  int WantedLevel() const override { return level; }
  void PoliceCleared(bool officer, bool vehicle) override {
    officers -= officer;
    vehicles -= vehicle;
  }
};
CAPE_REGISTER(WantedProbe) {}

class TrafficManagerTest : public CarFixture {
protected:
  void SetUp() override {
    CarFixture::SetUp();
    // One lane along +Z through the origin.
    GameObject* prev = nullptr;
    for (int z = -400; z <= 400; z += 10) {
      GameObject* n = world.Spawn("Node" + std::to_string(z));
      n->transform().setPosition(Vec3(0, 0, static_cast<float>(z)));
      auto* w = n->AddComponent<WayPoint>();
      if (prev) {
        prev->GetComponent<WayPoint>()->nextNode = &n->transform();
        w->previousNode = &prev->transform();
      }
      prev = n;
    }
    camera = world.Spawn("PlayerCamera");
    camera->transform().setPosition(Vec3(0, 2, 0));  // looking up the lane (+Z)
    camera->AddComponent<Camera>();
    auto tpl = std::make_shared<Template>();
    tpl->file = "templates/TestTrafficCar.json";
    tpl->data = Json::parse(R"({"name": "TrafficCar", "components": [
      {"type": "BoxCollider", "fields": {"size": [1.8, 0.7, 4.2], "center": [0, 0.3, 0]}},
      {"type": "Rigidbody", "fields": {"mass": 1200}},
      {"type": "AIVehicle"}, {"type": "CarController"},
      {"type": "Despawn", "fields": {"vehicle": true, "clearDistance": 150}}]})");
    GameObject* trafficObject = world.Spawn("Traffic");
    wanted = world.Add<WantedProbe>(trafficObject);
    traffic = world.Add<TrafficManager>(trafficObject);
    traffic->playerCamera = camera;
    traffic->carTemplates.push_back(TemplateRef{tpl});
    traffic->maxCars = 5;
    traffic->spawnInterval = 0.2f;
  }
  std::vector<AIVehicle*> Cars() { return world.engine.FindObjectsOfType<AIVehicle>(); }
  // Runs, noting where each car was first seen.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / world.dt); ++i) {
      world.Step();
      for (AIVehicle* a : Cars())
        if (!firstSeen.count(a)) firstSeen[a] = a->transform().position();
    }
  }

  GameObject* camera = nullptr;
  WantedProbe* wanted = nullptr;
  TrafficManager* traffic = nullptr;
  std::map<AIVehicle*, Vec3> firstSeen;
};

TEST_F(TrafficManagerTest, KeepsItsCarsAliveOutOfViewAndClearOfEachOther) {
  Run(5);
  const auto cars = Cars();
  EXPECT_EQ(static_cast<int>(cars.size()), traffic->maxCars);
  for (const auto& [car, p] : firstSeen) {
    EXPECT_LT(p.z, 0) << "spawned in view";
    const float d = Distance(p, camera->transform().position());
    EXPECT_GE(d, traffic->spawnDistanceMin - 1);
    EXPECT_LE(d, traffic->spawnDistanceMax + 1);
    EXPECT_EQ(car->vehicleStatus, AIVehicle::DrivenByAI);
  }
  for (std::size_t i = 0; i < cars.size(); ++i)
    for (std::size_t j = i + 1; j < cars.size(); ++j)
      EXPECT_GT(Distance(cars[i]->transform().position(), cars[j]->transform().position()), 4) << i << " " << j;
  // They drive off along the lane.
  Run(3);
  for (AIVehicle* a : Cars()) EXPECT_GT(a->transform().position().z, firstSeen[a].z + 5);
}

// The number of cars follows the graphics quality in force, read every frame.
TEST_F(TrafficManagerTest, TheCarsByQualityFollowTheQualityInForce) {
  RenderSystem* render = world.engine.GetSystem<RenderSystem>();
  ASSERT_NE(render, nullptr);
  traffic->carsByQuality = {2, 3, 6};
  struct Case {
    int level, cars;
  } cases[] = {{RenderQuality::Low, 2}, {RenderQuality::High, 6}, {RenderQuality::Medium, 3}};
  for (const Case& c : cases) {
    render->quality = RenderQuality::Preset(c.level);
    camera->transform().setPosition(Vec3(2000, 2, 0));  // everything cleared away
    Run(1.5f);
    camera->transform().setPosition(Vec3(0, 2, 0));
    Run(4);
    EXPECT_EQ(traffic->maxCars, c.cars) << c.level;
    EXPECT_EQ(static_cast<int>(Cars().size()), c.cars) << c.level;
  }
}

// Cars held for good by a wall across the lane behind the camera: with stuckClearAfter they are
// cleared out of view and others come in; without it they stand there for ever.
TEST_F(TrafficManagerTest, CarsStuckOutOfViewAreClearedAndReplaced) {
  GameObject* wall = world.Spawn("Wall");
  wall->transform().setPosition(Vec3(0, 1, -30));
  wall->AddComponent<BoxCollider>()->size = Vec3(10, 2, 1);
  auto broughtIn = [&] { return traffic->type().FindField("carsBroughtIn")->write(*traffic).get<int>(); };
  Run(25);
  ASSERT_EQ(broughtIn(), 5) << "every car stands at the wall, none is replaced";
  for (AIVehicle* a : Cars()) EXPECT_LT(a->transform().position().z, -30);
  traffic->stuckClearAfter = 5;
  Run(8);
  EXPECT_GT(broughtIn(), 5) << "the stuck cars went and others came";
  EXPECT_EQ(static_cast<int>(Cars().size()), 5);
}

TEST_F(TrafficManagerTest, ClearsCarsLeftFarBehindAndPausesOnRequest) {
  Run(3);
  ASSERT_EQ(static_cast<int>(Cars().size()), 5);
  traffic->pauseSpawning = true;
  camera->transform().setPosition(Vec3(600, 2, 0));  // far from every node and car
  Run(1.5f);
  EXPECT_TRUE(Cars().empty());
  camera->transform().setPosition(Vec3(0, 2, 0));
  Run(2);
  EXPECT_TRUE(Cars().empty()) << "spawned while paused";
  traffic->pauseSpawning = false;
  Run(2);
  EXPECT_EQ(static_cast<int>(Cars().size()), 5);
}

TEST_F(TrafficManagerTest, NoNewTrafficWhileWantedAndClearedPoliceAreReported) {
  wanted->level = 2;
  Run(3);
  EXPECT_TRUE(Cars().empty()) << "spawned while the player is wanted";
  // Police left behind: a car with its driver in it, and an officer on foot.
  wanted->officers = 3;
  wanted->vehicles = 1;
  GameObject* car = world.Spawn("PoliceCar");
  car->transform().setPosition(Vec3(0, 0, -300));
  auto* d = world.Add<Despawn>(car);
  d->vehicle = d->cop = true;
  auto* driver = world.Add<Despawn>(world.Spawn("Driver", car));
  driver->human = driver->cop = true;
  driver->clearDistance = 1000;  // clear only with his car
  GameObject* officer = world.Spawn("Officer");
  officer->transform().setPosition(Vec3(0, 0, 300));
  auto* o = world.Add<Despawn>(officer);
  o->human = o->cop = true;
  GameObject* near = world.Spawn("NearOfficer");
  auto* n = world.Add<Despawn>(near);
  n->human = n->cop = true;
  Run(1);
  EXPECT_EQ(world.engine.FindObject("/PoliceCar"), nullptr);
  EXPECT_EQ(world.engine.FindObject("/Officer"), nullptr);
  EXPECT_NE(world.engine.FindObject("/NearOfficer"), nullptr);
  EXPECT_EQ(wanted->officers, 1);
  EXPECT_EQ(wanted->vehicles, 0);
  wanted->level = 0;
  Run(2);
  EXPECT_EQ(static_cast<int>(Cars().size()), traffic->maxCars) << "traffic comes back once free";
}

}  // namespace
}  // namespace cape::test
