// The kept world pose of transforms: it follows every change of a local value or of the parent
// anywhere up the chain, and equals, bit for bit, what a walk up the chain at the read computes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// The world matrix and rotation by a fresh walk up the parent chain, as a read without a cache
// would compute them.
glm::mat4 WalkedMatrix(const Transform& t) {
  const glm::mat4 local = TRS(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? WalkedMatrix(*t.parent()) * local : local;
}
Quat WalkedRotation(const Transform& t) {
  return t.parent() ? glm::normalize(WalkedRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
Vec3 WalkedPosition(const Transform& t) {
  return t.parent() ? Vec3(WalkedMatrix(*t.parent()) * Vec4(t.localPosition(), 1)) : t.localPosition();
}

void ExpectMatchesWalk(const Transform& t, const std::string& where) {
  SCOPED_TRACE(where + " " + t.gameObject().name);
  EXPECT_EQ(t.localToWorldMatrix(), WalkedMatrix(t));
  EXPECT_EQ(t.position(), WalkedPosition(t));
  EXPECT_EQ(t.rotation(), WalkedRotation(t));
  EXPECT_EQ(t.worldToLocalMatrix(), glm::inverse(WalkedMatrix(t)));
}

// root > arm > hand > finger, and root > leg: every pose read once, so that each is kept.
struct Chain {
  explicit Chain(test::SceneTestContext& w) {
    root = &w.Spawn("root")->transform();
    arm = &w.Spawn("arm", &root->gameObject())->transform();
    hand = &w.Spawn("hand", &arm->gameObject())->transform();
    finger = &w.Spawn("finger", &hand->gameObject())->transform();
    leg = &w.Spawn("leg", &root->gameObject())->transform();
    root->setLocalPosition({3, 1, -2});
    root->setLocalEulerAngles({0, 30, 0});
    arm->setLocalPosition({0.5f, 1.5f, 0});
    arm->setLocalEulerAngles({10, 0, 45});
    arm->setLocalScale({1, 2, 1});
    hand->setLocalPosition({0, 0.7f, 0.1f});
    finger->setLocalPosition({0.05f, 0.1f, 0});
    leg->setLocalPosition({0, -1, 0});
    for (Transform* t : all()) (void)t->position();
  }
  std::vector<Transform*> all() const { return {root, arm, hand, finger, leg}; }
  Transform *root, *arm, *hand, *finger, *leg;
};

TEST(TransformCacheTest, AChangeAnywhereUpTheChainIsSeenByTheNextReadOfEveryDescendant) {
  struct Case {
    const char* name;
    std::function<void(Chain&)> change;
    std::vector<const char*> moved;  // whose world pose changes
  };
  const std::vector<Case> cases = {
      {"root position", [](Chain& c) { c.root->setPosition({-4, 0, 9}); }, {"root", "arm", "hand", "finger", "leg"}},
      {"root rotation", [](Chain& c) { c.root->Rotate({0, 1, 0}, 70); }, {"root", "arm", "hand", "finger", "leg"}},
      {"arm scale", [](Chain& c) { c.arm->setLocalScale({3, 1, 0.5f}); }, {"arm", "hand", "finger"}},
      {"hand world rotation", [](Chain& c) { c.hand->setRotation(Euler({0, 0, 90})); }, {"hand", "finger"}},
      {"finger position", [](Chain& c) { c.finger->setLocalPosition({1, 1, 1}); }, {"finger"}},
      {"leg moved to the hand", [](Chain& c) { c.leg->SetParent(c.hand, false); }, {"leg"}},
  };
  for (const Case& k : cases) {
    test::SceneTestContext world;
    Chain chain(world);
    std::vector<glm::mat4> before;
    for (Transform* t : chain.all()) before.push_back(t->localToWorldMatrix());
    k.change(chain);
    const std::vector<Transform*> all = chain.all();
    for (std::size_t i = 0; i < all.size(); ++i) {
      ExpectMatchesWalk(*all[i], k.name);
      bool moved = false;
      for (const char* m : k.moved) moved = moved || all[i]->gameObject().name == m;
      EXPECT_EQ(all[i]->localToWorldMatrix() != before[i], moved) << k.name << ": " << all[i]->gameObject().name;
    }
  }
}

TEST(TransformCacheTest, ReadsBetweenChangesAndReparentingKeepTheWorldPose) {
  test::SceneTestContext world;
  Chain chain(world);
  // Read the finger, move its grandparent, read again, move the root, read again.
  const Vec3 first = chain.finger->position();
  chain.arm->setLocalPosition({0.5f, 2.5f, 0});
  const Vec3 second = chain.finger->position();
  EXPECT_NE(first, second);
  ExpectMatchesWalk(*chain.finger, "after the arm");
  chain.root->setLocalPosition({0, 0, 0});
  ExpectMatchesWalk(*chain.finger, "after the root");
  EXPECT_FALSE(chain.finger->worldStale());
  chain.root->setLocalScale({2, 2, 2});
  EXPECT_TRUE(chain.finger->worldStale());

  chain.arm->setLocalScale({1, 1, 1});  // no rotated non-uniform scale: the kept pose is exact
  // Reparenting with the world pose kept: the hand (and the finger with it) stays in place
  // under a turned, scaled new parent, and follows that parent from then on.
  const Vec3 hand = chain.hand->position(), finger = chain.finger->position();
  const Quat turn = chain.hand->rotation();
  chain.hand->SetParent(chain.leg, true);
  EXPECT_LT(Distance(chain.hand->position(), hand), 1e-4f);
  EXPECT_LT(Distance(chain.finger->position(), finger), 1e-4f);
  EXPECT_GT(glm::abs(glm::dot(chain.hand->rotation(), turn)), 1 - 1e-5f);
  ExpectMatchesWalk(*chain.finger, "after the reparent");
  chain.leg->Translate({0, 5, 0}, Space::World);
  EXPECT_LT(Distance(chain.finger->position(), finger + Vec3(0, 5, 0)), 1e-4f);
  ExpectMatchesWalk(*chain.finger, "after the new parent moved");
  // Back to a root: kept again, and the old parent's moves no longer reach it.
  const Vec3 now = chain.finger->position();
  chain.hand->SetParent(nullptr, true);
  chain.leg->Translate({0, 5, 0}, Space::World);
  EXPECT_LT(Distance(chain.finger->position(), now), 1e-4f);
  ExpectMatchesWalk(*chain.finger, "as a root");
}

TEST(TransformCacheTest, AWatchListHoldsEachMovedTransformOnceUntilTaken) {
  test::SceneTestContext world;
  Chain chain(world);
  TransformWatchList list;
  std::vector<Transform*> taken;
  chain.hand->Watch(list);
  chain.leg->Watch(list);
  list.Take(taken);  // watching starts with one report
  EXPECT_EQ(taken, (std::vector<Transform*>{chain.hand, chain.leg}));
  EXPECT_TRUE(list.empty());

  chain.finger->setLocalPosition({0, 2, 0});  // below the hand: not its move
  EXPECT_TRUE(list.empty());
  chain.arm->setLocalPosition({1, 1, 1});
  chain.arm->setLocalPosition({2, 1, 1});
  chain.hand->setLocalPosition({0, 1, 0});
  chain.root->setLocalPosition({0, 1, 0});
  list.Take(taken);
  EXPECT_EQ(taken, (std::vector<Transform*>{chain.hand, chain.leg}));
  ExpectMatchesWalk(*chain.hand, "taken");

  // A read in between does not hide the next change; a transform that goes leaves the list.
  chain.root->setLocalPosition({0, 2, 0});
  (void)chain.hand->position();
  list.Take(taken);
  EXPECT_EQ(taken.size(), 2u);
  chain.root->setLocalPosition({0, 3, 0});
  world.engine.DestroyImmediate(&chain.leg->gameObject());
  list.Take(taken);
  EXPECT_EQ(taken, (std::vector<Transform*>{chain.hand}));
  chain.hand->Unwatch();
  chain.root->setLocalPosition({0, 4, 0});
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace cape
