// Vehicles' health: fire below a quarter (exactly a quarter does nothing), the burn of 0.1 per
// frame down to the explosion, and the explosion itself: the effect riding on the wreck, the
// wreck thrown up, "audioObj", the burnt material, the occupant's 5000 (for a car's and a bike's seat) and the wreck's removal
// 30 s later.
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "tests/combat/CombatFixture.h"
#include "vehicles/BikeComponents.h"
#include "vehicles/CarComponents.h"

namespace cape::test {
namespace {

class VehicleHealthManagerTest : public CombatFixture {};

TEST_F(VehicleHealthManagerTest, AQuarterIsTheFireLineAndBelowItTheCarBurnsOut) {
  VehicleHealthManager* exact = SpawnCar("Exact", {0, 0, 0});
  VehicleHealthManager* below = SpawnCar("Below", {10, 0, 0});
  world.Step();
  EXPECT_FALSE(exact->fireEffect->activeSelf());  // hidden before the first frame
  exact->GetDamage(75, nullptr);
  below->GetDamage(76, nullptr);
  world.Step();
  EXPECT_FALSE(exact->fireEffect->activeSelf());
  EXPECT_FLOAT_EQ(exact->GetCurrentHealth(), 25);
  EXPECT_TRUE(below->fireEffect->activeSelf());
  // 0.1 per frame: from 24 (less this frame's burn) to 0 in about 240 frames.
  int frames = 1;
  while (below->isAlive() && frames < 400) {
    world.Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 240, 2);
  EXPECT_FALSE(below->isAlive());
  EXPECT_TRUE(below->fireEffect->activeSelf());  // stays as it was
  EXPECT_FLOAT_EQ(exact->GetCurrentHealth(), 25);
}

TEST_F(VehicleHealthManagerTest, TheExplosionThrowsTheWreckBurnsItsLookAndRemovesItLater) {
  VehicleHealthManager* car = SpawnCar("Car", {0, 0, 0});
  car->explosionEffect = WriteTemplate("Boom", R"({"name": "Boom", "components": [{"type": "ParticleSystem", "fields": {"looping": false, "duration": 1}}]})");
  car->explosionSound = AudioClipRef{std::make_shared<AudioClip>()};
  car->destroyedMaterial = MaterialRef::Make(Material{});
  auto* paint = car->gameObject().AddComponent<MeshRenderer>();
  car->bodyParts = {Ref<MeshRenderer>(paint)};
  int died = 0;
  car->OnDie.AddListener([&] { ++died; });
  HitRecorder* bystander = SpawnProbe("Bystander", {4, 0.5f, 0});
  world.Step(5);

  car->GetDamage(150, nullptr);  // from full to below 0 in one hit: no fire
  EXPECT_FALSE(car->isAlive());
  EXPECT_FALSE(car->fireEffect->activeSelf());
  EXPECT_EQ(died, 1);
  bool effectOnWreck = false;
  for (auto& c : car->gameObject().children()) effectOnWreck |= c->name == "Boom";
  EXPECT_TRUE(effectOnWreck);
  EXPECT_EQ(CountNamed("audioObj"), 1);
  EXPECT_EQ(paint->sharedMaterial, car->destroyedMaterial);
  world.Step();
  EXPECT_GT(car->GetComponent<Rigidbody>()->velocity().y, 5);  // thrown up
  car->GetDamage(10, nullptr);  // nothing more
  EXPECT_EQ(died, 1);
  EXPECT_TRUE(bystander->hits.empty());  // the car's own blast hurts nobody

  world.RunSeconds(3.1f);
  EXPECT_EQ(CountNamed("audioObj"), 0);
  Ref<GameObject> wreck(&car->gameObject());
  world.RunSeconds(26.8f);
  EXPECT_TRUE(wreck);
  world.RunSeconds(0.2f);
  EXPECT_FALSE(wreck);
}

// Every police car is a root of the same name, so the seat's path names the first car's seat:
// the explosion must reach the one sitting in its own seat, and nobody in the other car.
TEST_F(VehicleHealthManagerTest, TheExplosionHurtsWhoeverSitsInItsOwnSeatAmongCarsOfOneName) {
  auto seated = [&](Vec3 at) {
    VehicleHealthManager* car = SpawnCar("PoliceCar", at);
    GameObject* seat = car->gameObject().AddChild(std::make_unique<GameObject>("Seat"));
    car->gameObject().AddComponent<CarComponents>()->sitPoint = &seat->transform();
    HitRecorder* driver = SpawnProbe("Officer", at + Vec3(0, 0.5f, 0));
    driver->transform().SetParent(&seat->transform(), true);
    return std::pair{car, driver};
  };
  auto [first, firstDriver] = seated({0, 0, 0});
  auto [second, secondDriver] = seated({20, 0, 0});
  world.Step(2);
  second->GetDamage(150, nullptr);
  ASSERT_FALSE(second->isAlive());
  ASSERT_EQ(secondDriver->hits.size(), 1u);
  EXPECT_FLOAT_EQ(secondDriver->hits[0], VehicleHealthManager::kOccupantDamage);
  EXPECT_EQ(secondDriver->attackers[0], "PoliceCar");
  EXPECT_TRUE(firstDriver->hits.empty());
  EXPECT_TRUE(first->isAlive());
}

// Whoever sits on the seat when the car or bike blows up takes 5000 from it, once; a second
// damageable below the seat (here a passenger under the driver) is spared.
TEST_F(VehicleHealthManagerTest, TheExplosionHitsTheOccupantOnTheSeatWithFiveThousand) {
  for (bool car : {true, false}) {
    SCOPED_TRACE(car ? "car" : "bike");
    VehicleHealthManager* v = SpawnCar(car ? "Car" : "Bike", {car ? 0.0f : 10.0f, 0, 0});
    GameObject* seat = world.Spawn("Seat", &v->gameObject());
    if (car) v->gameObject().AddComponent<CarComponents>()->sitPoint = &seat->transform();
    else v->gameObject().AddComponent<BikeComponents>()->sitPoint = &seat->transform();
    HitRecorder* driver = world.Add<HitRecorder>(world.Spawn("Driver", seat));
    HitRecorder* passenger = world.Add<HitRecorder>(world.Spawn("Passenger", &driver->gameObject()));
    world.Step(2);
    v->GetDamage(150, nullptr);
    EXPECT_EQ(driver->hits, (std::vector<float>{5000}));
    EXPECT_EQ(driver->attackers, (std::vector<std::string>{car ? "Car" : "Bike"}));
    EXPECT_TRUE(passenger->hits.empty());
    v->GetDamage(10, nullptr);
    EXPECT_EQ(driver->hits.size(), 1u);
  }
}

}  // namespace
}  // namespace cape::test
