// The AI driver of a vehicle that follows a pursuit route (a police car): it drives the route's
// nodes back from where it starts, using up the list, and its siren sounds from the start.
#include <algorithm>

#include "platform/audio/Synth.h"
#include "platform/kit/vehicle/PursuitRoute.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/SphereCollider.h"
#include "tests/kit/CarFixture.h"
#include "tests/support/WayPointLane.h"

namespace cape::test {
namespace {

class RouteProbe : public Component, public PursuitRoute {
  CAPE_COMPONENT(RouteProbe)
public:
  std::vector<Ref<Transform>> nodes;
  std::vector<Ref<Transform>>& routeNodes() override { return nodes; }
};
CAPE_REGISTER(RouteProbe) {}

class PursuitDriverTest : public CarFixture {
protected:
  // Nodes every 20 m along +Z from z = 0, each linked to the next.
  std::vector<GameObject*> Lane(int count) { return WayPointLane(world, PointsAlongZ(count, 20), 9); }
  // A car at the far end of the lane facing back down it, with a siren source and, when
  // `pursuit`, a route of every node but the last one.
  void PursuitCar(const std::vector<GameObject*>& nodes, bool pursuit) {
    GameObject* siren = world.Spawn("Siren");
    sirenSource = siren->AddComponent<AudioSource>();
    sirenSource->playOnAwake = false;
    // Set up before the driver's first frame, which is when it looks for a route.
    GameObject* o = world.Spawn("Car");
    o->layer = 13;
    o->transform().setPosition(nodes.back()->transform().position() + Vec3(0, 0.7f, 0));
    o->transform().setRotation(Euler(0, 180, 0));
    auto* box = o->AddComponent<BoxCollider>();
    box->size = Vec3(1.8f, 0.7f, 4.2f);
    box->center = Vec3(0, 0.3f, 0);
    body = o->AddComponent<Rigidbody>();
    body->mass = 1200;
    ai = o->AddComponent<AIVehicle>();
    ai->vehicleStatus = AIVehicle::DrivenByAI;
    ai->sirenSource = sirenSource;
    ai->currentNode = &nodes.back()->transform();
    source = o->AddComponent<AudioSource>();
    car = o->AddComponent<CarController>();
    car->engineSource = source;
    car->hornSound = SynthClip("siren");
    if (pursuit) {
      route = o->AddComponent<RouteProbe>();
      for (std::size_t i = 0; i + 1 < nodes.size(); ++i) route->nodes.emplace_back(&nodes[i]->transform());
    }
    world.Step();
  }

  AudioSource* sirenSource = nullptr;
  RouteProbe* route = nullptr;
};

TEST_F(PursuitDriverTest, DrivesTheRouteBackToItsFirstNodeUsingUpTheList) {
  auto nodes = Lane(6);
  PursuitCar(nodes, true);
  std::vector<Transform*> visited;
  for (int i = 0; i < static_cast<int>(30 / world.dt) && visited.size() < 6; ++i) {
    world.Step();
    Transform* now = ai->currentNode.get();
    if (visited.empty() || visited.back() != now) visited.push_back(now);
  }
  // Against the lane's own direction (its next links point away from the first node).
  const std::vector<Transform*> expected{&nodes[4]->transform(), &nodes[3]->transform(), &nodes[2]->transform(),
                                         &nodes[1]->transform(), &nodes[0]->transform()};
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(route->nodes.empty());
  // With no neighbour left on the route the first node stays the target.
  world.RunSeconds(3);
  EXPECT_EQ(ai->currentNode.get(), &nodes[0]->transform());
}

TEST_F(PursuitDriverTest, ThePursuitSirenLoopsFromTheStartAndOrdinaryTrafficHasNone) {
  for (bool pursuit : {true, false}) {
    SCOPED_TRACE(pursuit ? "pursuit" : "ordinary traffic");
    auto nodes = Lane(2);
    PursuitCar(nodes, pursuit);
    EXPECT_EQ(sirenSource->isPlaying(), pursuit);
    if (pursuit) {
      EXPECT_TRUE(sirenSource->loop);
      EXPECT_EQ(sirenSource->clip, car->hornSound);
    }
    car->gameObject().SetActive(false);
  }
}

}  // namespace
}  // namespace cape::test
