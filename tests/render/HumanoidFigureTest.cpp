// The humanoid look: shapes riding on the skeleton's bones.
#include <gtest/gtest.h>

#include "platform/animation/HumanBones.h"
#include "platform/render/Camera.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// World position of a bone in the rest pose, from the skeleton's table.
Vec3 RestBonePosition(const Transform& root, HumanBone bone) {
  Vec3 local(0);
  for (std::optional<HumanBone> b = bone; b; b = HumanBoneInfoOf(*b).parent) local += HumanBoneInfoOf(*b).restPosition;
  return root.TransformPoint(local);
}

// The shape nearest to `p`, and its distance.
float NearestShape(const std::vector<FigureShape>& shapes, Vec3 p) {
  float best = 1e9f;
  for (const FigureShape& s : shapes) best = std::min(best, Distance(Vec3(s.model[3]), p));
  return best;
}

TEST(RenderHumanoidFigure, ShapesFollowTheBones) {
  test::SceneTestContext world;
  GameObject* o = world.Spawn("Hero");
  o->transform().setPosition({3, 0, 7});
  o->transform().setEulerAngles({0, 90, 0});
  auto* fig = o->AddComponent<HumanoidFigure>();
  std::vector<FigureShape> shapes;
  fig->AppendShapes(shapes);
  ASSERT_EQ(shapes.size(), fig->shapeCount());
  // Without bones: the rest pose. The head ball sits just above the head bone, the right glove
  // 5 cm out along the arm from the right hand (the figure faces +x, so its right is -z).
  const Vec3 head = RestBonePosition(o->transform(), HumanBone::Head);
  const Vec3 hand = RestBonePosition(o->transform(), HumanBone::RightHand);
  EXPECT_LT(NearestShape(shapes, head + Vec3(0, 0.1f, 0) + Vec3(0.01f, 0, 0)), 1e-3f);
  EXPECT_LT(NearestShape(shapes, hand + Vec3(0, 0, -0.05f)), 1e-3f);
  EXPECT_NEAR(hand.z, 7 - (0.05f + 0.12f + 0.28f + 0.26f), 1e-4f) << "rest arms stretch out sideways";

  // With bone objects (as the animator makes them): lowering the right upper arm by 90 degrees
  // about the figure's forward axis takes the hand down below the shoulder.
  GameObject* parent = o;
  std::vector<GameObject*> made(kHumanBoneCount);
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const HumanBoneInfo& info = HumanBoneTable()[static_cast<std::size_t>(i)];
    parent = info.parent ? made[static_cast<std::size_t>(*info.parent)] : o;
    made[static_cast<std::size_t>(i)] = world.Spawn(info.name, parent);
    made[static_cast<std::size_t>(i)]->transform().setLocalPosition(info.restPosition);
  }
  made[static_cast<std::size_t>(HumanBone::RightUpperArm)]->transform().setLocalEulerAngles({0, 0, -90});
  shapes.clear();
  fig->AppendShapes(shapes);
  const Vec3 shoulder = made[static_cast<std::size_t>(HumanBone::RightUpperArm)]->transform().position();
  const Vec3 lowered = shoulder + Vec3(0, -(0.28f + 0.26f + 0.05f), 0);
  EXPECT_LT(NearestShape(shapes, lowered), 1e-3f);
}

TEST(RenderHumanoidFigure, FiguresAreDrawnWithTheMeshesAndCulled) {
  test::SceneTestContext world;
  GameObject* c = world.Spawn("Camera");
  Camera* cam = c->AddComponent<Camera>();
  GameObject* ahead = world.Spawn("Ahead");
  ahead->transform().setPosition({0, 0, 6});
  auto* a = ahead->AddComponent<HumanoidFigure>();
  GameObject* behind = world.Spawn("Behind");
  behind->transform().setPosition({0, 0, -6});
  behind->AddComponent<HumanoidFigure>()->style = FigureStyle::Citizen;
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  ViewPlan v = rs.BuildView(*cam, 960, 540);
  std::size_t drawn = 0;
  for (const MeshBatch& b : v.opaque) drawn += b.instances.size();
  EXPECT_EQ(drawn, a->shapeCount()) << "the figure behind the camera is culled";
  a->cape = false;
  EXPECT_LT(a->shapeCount(), drawn) << "the cape is one of the hero's shapes";
  a->set_enabled(false);
  EXPECT_TRUE(rs.BuildView(*cam, 960, 540).opaque.empty());
}

// Centre of the hero's cape shape (found by its colour).
Vec3 CapeCentre(HumanoidFigure& fig) {
  std::vector<FigureShape> shapes;
  fig.AppendShapes(shapes);
  for (const FigureShape& s : shapes)
    if (s.material && s.material->color == fig.capeColor) return Vec3(s.model[3]);
  ADD_FAILURE() << "no cape shape";
  return Vec3(0);
}

TEST(RenderHumanoidFigure, CapeStreamsAgainstTheMotion) {
  test::SceneTestContext world;
  GameObject* o = world.Spawn("Hero");
  auto* fig = o->AddComponent<HumanoidFigure>();
  world.Step(3);
  // At rest the cape hangs down the back: its middle well below the upper chest, a little behind.
  const Vec3 rest = CapeCentre(*fig);
  EXPECT_LT(rest.y, RestBonePosition(o->transform(), HumanBone::UpperChest).y - 0.3f);
  EXPECT_LT(rest.z, 0.0f);
  // Flying forward (+z) fast, it streams out behind, close to level with the shoulders.
  for (int i = 0; i < 20; ++i) {
    o->transform().setPosition(o->transform().position() + Vec3(0, 0, 15.0f * world.dt));
    world.Step();
  }
  const Vec3 flying = CapeCentre(*fig) - o->transform().position();
  EXPECT_GT(flying.y, rest.y + 0.3f);
  EXPECT_LT(flying.z, rest.z - 0.3f);
  // Moving backwards (-z) the wind would push it into the body: it stays behind the back.
  for (int i = 0; i < 20; ++i) {
    o->transform().setPosition(o->transform().position() + Vec3(0, 0, -15.0f * world.dt));
    world.Step();
  }
  EXPECT_LT((CapeCentre(*fig) - o->transform().position()).z, 0.0f);
  // A jump cut to a far place is not flight: the cape does not whip round.
  const Vec3 before = CapeCentre(*fig) - o->transform().position();
  o->transform().setPosition(o->transform().position() + Vec3(0, 0, 500));
  world.Step();
  const Vec3 after = CapeCentre(*fig) - o->transform().position();
  EXPECT_LT(Distance(before, after), 0.05f);
}

}  // namespace
}  // namespace cape
