// Out-of-world recovery: a player below the city's floor or past its boundary wall is put back
// on the centre line of the nearest street; inside the world nothing happens.
#include <gtest/gtest.h>

#include "platform/kit/city/CityGenerator.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/OutOfWorldRecovery.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

// The generator's default city (4 x 4 blocks of 36 m, streets 14 m wide on lines every 50 m
// from -100 to 100, the built area -107..107, a 1 m wall outside it), moved off the origin so
// that the city's own space counts. No templates: only the layout is needed.
constexpr Vec3 kCityAt{1000, 5, -300};

TEST(OutOfWorldRecovery, PutsThePlayerBackOnTheNearestStreet) {
  struct Row {
    const char* name;
    Vec3 at;         // in the city's space
    bool recovered;
    Vec3 back;       // in the city's space, when recovered
  };
  const Row rows[] = {
      // Nearest to (30, 12): the street along X on z = 0 (12 away) rather than x = 50 (20).
      {"fallen below the floor", Vec3(30, -20, 12), true, Vec3(30, 0, 0)},
      // Past the east wall at z 60: in to the outermost street line x = 100, not to the kerb
      // against the wall.
      {"past the east wall", Vec3(130, 0, 60), true, Vec3(100, 0, 60)},
      {"past the north-east corner", Vec3(150, 2, 160), true, Vec3(100, 0, 100)},
      {"far below and past the south wall", Vec3(-37, -400, -300), true, Vec3(-37, 0, -100)},
      {"on a roof", Vec3(20, 30, 20), false, Vec3(0.0f)},
      {"on top of the boundary wall", Vec3(107.5f, 4, 10), false, Vec3(0.0f)},
      {"just above the floor depth", Vec3(20, -9.5f, 20), false, Vec3(0.0f)},
  };
  for (const Row& r : rows) {
    SceneTestContext world;
    GameObject* cityObject = world.Spawn("City");
    cityObject->transform().setPosition(kCityAt);
    CityGenerator* city = world.Add<CityGenerator>(cityObject);
    GameObject* player = world.Spawn("Player");
    player->transform().setPosition(kCityAt + r.at);
    player->transform().setEulerAngles(Vec3(20, 70, 30));
    Rigidbody* rb = world.Add<Rigidbody>(player);
    rb->useGravity = false;
    rb->setVelocity(Vec3(3, -40, 1));
    world.Add<CapsuleCollider>(player);
    OutOfWorldRecovery* recovery = world.Add<OutOfWorldRecovery>(player);
    world.Step();
    EXPECT_EQ(recovery->city.get(), city) << r.name << ": found without being set";
    EXPECT_EQ(recovery->recoveries(), r.recovered ? 1 : 0) << r.name;
    if (!r.recovered) continue;
    EXPECT_NEAR(Distance(player->transform().position(), kCityAt + r.back), 0, 1e-3f) << r.name;
    EXPECT_NEAR(Magnitude(rb->velocity()), 0, 1e-4f) << r.name;
    const Vec3 e = player->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f) << r.name;
    EXPECT_NEAR(e.z, 0, 1e-3f) << r.name;
    EXPECT_NEAR(e.y, 70, 1e-3f) << r.name << ": heading kept";
    world.Step(5);
    EXPECT_EQ(recovery->recoveries(), 1) << r.name << ": back in the world";
  }
}

}  // namespace
}  // namespace cape::test
