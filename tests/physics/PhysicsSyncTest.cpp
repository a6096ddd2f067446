// What queries see of objects moved by code between steps: the world brings only what moved up
// to date before a query, and the query index follows objects to their new cells.
#include <functional>
#include <string>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace cape::test {
namespace {

class PhysicsSyncTest : public PhysicsFixture {};

// A row of posts along +X, one every 10 m (each in a cell of its own), under one parent; rays
// straight down find them.
TEST_F(PhysicsSyncTest, QueriesBetweenStepsSeeEveryMoveAndOnlyTheMovedObjectsChange) {
  GameObject* row = world.Spawn("Row");
  std::vector<BoxCollider*> posts;
  for (int i = 0; i < 8; ++i) {
    BoxCollider* post = StaticBox("Post" + std::to_string(i), {i * 10.0f, 1, 0}, {1, 2, 1});
    post->gameObject().SetParent(row, true);
    posts.push_back(post);
  }
  Rigidbody* crate = BoxBody("Crate", {0, 1, 30}, {1, 2, 1}, false);
  crate->isKinematic = true;
  world.Step();
  auto down = [&](Vec3 at) { return HitName(at + Vec3(0, 10, 0), {0, -1, 0}); };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(down({i * 10.0f, 0, 0}), "Post" + std::to_string(i));

  struct Move {
    const char* name;
    std::function<void()> move;
    Vec3 gone;         // nothing there any more
    Vec3 found;        // what the ray down meets there
    const char* what;
  };
  const std::vector<Move> moves = {
      {"the parent of the row", [&] { row->transform().setPosition({0, 0, -20}); }, {0, 0, 0}, {0, 0, -20}, "Post0"},
      {"a post across cells", [&] { posts[2]->transform().setPosition({20, 1, 45}); }, {20, 0, -20}, {20, 0, 45}, "Post2"},
      {"a post within its cell", [&] { posts[3]->transform().Translate({0.3f, 0, 0}, Space::World); }, {29.6f, 0, -20}, {30.7f, 0, -20}, "Post3"},
      {"a kinematic body", [&] { crate->transform().setPosition({-30, 1, 30}); }, {0, 0, 30}, {-30, 0, 30}, "Crate"},
      {"a post turned on its side", [&] { posts[5]->transform().setEulerAngles({0, 0, 90}); }, {50, 0, -19.2f}, {50.8f, 0, -20}, "Post5"},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    m.move();
    EXPECT_EQ(down(m.gone), "");
    EXPECT_EQ(down(m.found), m.what);
  }
  // The posts nobody touched are where the row put them.
  for (int i : {1, 4, 6, 7}) EXPECT_EQ(down({i * 10.0f, 0, -20}), "Post" + std::to_string(i));
  // A whole sync finds nothing more to do: the same answers after it and after a step.
  physics().SyncTransforms();
  EXPECT_EQ(down({20, 0, 45}), "Post2");
  EXPECT_EQ(down({-30, 0, 30}), "Crate");
  world.Step();
  EXPECT_EQ(down({30.7f, 0, -20}), "Post3");
  EXPECT_EQ(down({10, 0, -20}), "Post1");
}

// A collider that leaves the world while its move waits is not visited; one that comes back is
// found where it is then.
TEST_F(PhysicsSyncTest, ACollidersMoveWhileOutOfTheWorldIsSeenWhenItReturns) {
  BoxCollider* post = StaticBox("Post", {0, 1, 0}, {1, 2, 1});
  world.Step();
  post->transform().setPosition({40, 1, 0});
  post->set_enabled(false);
  EXPECT_EQ(HitName({40, 10, 0}, {0, -1, 0}), "");
  post->transform().setPosition({80, 1, 0});
  post->set_enabled(true);
  EXPECT_EQ(HitName({0, 10, 0}, {0, -1, 0}), "");
  EXPECT_EQ(HitName({80, 10, 0}, {0, -1, 0}), "Post");
  world.engine.DestroyImmediate(&post->gameObject());
  EXPECT_EQ(HitName({80, 10, 0}, {0, -1, 0}), "");
  world.Step();
}

}  // namespace
}  // namespace cape::test
