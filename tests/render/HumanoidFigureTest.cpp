// The humanoid look: a skinned body riding on the skeleton's bones, and the hero's cloth cape.
#include <gtest/gtest.h>

#include "platform/animation/HumanBones.h"
#include "platform/render/Camera.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Bone objects as the animator makes them, at their rest offsets.
std::vector<GameObject*> MakeBones(test::SceneTestContext& world, GameObject* root) {
  std::vector<GameObject*> made(kHumanBoneCount);
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const HumanBoneInfo& info = HumanBoneTable()[static_cast<std::size_t>(i)];
    GameObject* parent = info.parent ? made[static_cast<std::size_t>(*info.parent)] : root;
    made[static_cast<std::size_t>(i)] = world.Spawn(info.name, parent);
    made[static_cast<std::size_t>(i)]->transform().setLocalPosition(info.restPosition);
  }
  return made;
}

// The skinned vertices whose heaviest bone is `bone`.
std::vector<Vec3> VerticesOf(const FigurePose& pose, HumanBone bone) {
  std::vector<Vec3> out;
  const MeshData& m = *pose.mesh;
  for (std::size_t i = 0; i < m.vertexCount(); ++i) {
    const int heaviest = m.boneWeights[i].x >= m.boneWeights[i].y ? static_cast<int>(m.boneIndices[i].x) : static_cast<int>(m.boneIndices[i].y);
    if (heaviest == static_cast<int>(bone)) out.push_back(SkinnedPosition(m, i, pose.skin));
  }
  return out;
}

// The longest triangle edge of the skinned mesh: a vertex on the wrong bone tears a long edge.
float LongestEdge(const FigurePose& pose) {
  const MeshData& m = *pose.mesh;
  float longest = 0;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e)
      longest = std::max(longest, Distance(SkinnedPosition(m, m.indices[t + e], pose.skin), SkinnedPosition(m, m.indices[t + (e + 1) % 3], pose.skin)));
  return longest;
}

TEST(RenderHumanoidFigure, TheBodyIsSkinnedOnTheBones) {
  test::SceneTestContext world;
  GameObject* o = world.Spawn("Hero");
  o->transform().setPosition({3, 0, 7});
  o->transform().setEulerAngles({0, 90, 0});
  auto* fig = o->AddComponent<HumanoidFigure>();
  FigurePose pose;
  fig->Pose(pose);
  ASSERT_TRUE(pose.mesh && pose.mesh->skinned());
  const MeshData& m = *pose.mesh;
  // Weights are whole; without bones the rest pose is the mesh moved onto the object.
  for (std::size_t i = 0; i < m.vertexCount(); ++i) {
    ASSERT_NEAR(m.boneWeights[i].x + m.boneWeights[i].y + m.boneWeights[i].z + m.boneWeights[i].w, 1.0f, 1e-5f);
    ASSERT_LT(Distance(SkinnedPosition(m, i, pose.skin), o->transform().TransformPoint(m.positions[i])), 1e-4f);
  }
  const float restEdge = LongestEdge(pose);

  // Lowering the right upper arm by 90 degrees takes the hand down beside the body, and bending
  // the left elbow and knee by 90 degrees stretches no triangle: the joints do not tear.
  std::vector<GameObject*> bones = MakeBones(world, o);
  const Vec3 shoulder = bones[static_cast<std::size_t>(HumanBone::RightUpperArm)]->transform().position();
  bones[static_cast<std::size_t>(HumanBone::RightUpperArm)]->transform().setLocalEulerAngles({0, 0, -90});
  bones[static_cast<std::size_t>(HumanBone::LeftLowerArm)]->transform().setLocalEulerAngles({0, 90, 0});
  bones[static_cast<std::size_t>(HumanBone::LeftLowerLeg)]->transform().setLocalEulerAngles({90, 0, 0});
  fig->Pose(pose);
  const std::vector<Vec3> hand = VerticesOf(pose, HumanBone::RightHand);
  ASSERT_FALSE(hand.empty());
  for (Vec3 p : hand) EXPECT_LT(p.y, shoulder.y - 0.45f);
  EXPECT_LT(LongestEdge(pose), restEdge * 1.6f);
}

TEST(RenderHumanoidFigure, FiguresOfOneCutShareOneDrawAndAreCulled) {
  test::SceneTestContext world;
  GameObject* c = world.Spawn("Camera");
  Camera* cam = c->AddComponent<Camera>();
  auto figure = [&](const char* name, Vec3 at, FigureStyle style, Color shirt) {
    GameObject* g = world.Spawn(name);
    g->transform().setPosition(at);
    auto* f = g->AddComponent<HumanoidFigure>();
    f->style = style;
    f->primaryColor = shirt;
    return f;
  };
  figure("Ahead", {0, 0, 6}, FigureStyle::Citizen, {1, 0, 0, 1});
  figure("AheadToo", {1, 0, 6}, FigureStyle::Citizen, {0, 1, 0, 1});
  figure("Officer", {-1, 0, 6}, FigureStyle::Officer, {0, 0, 1, 1});
  figure("Behind", {0, 0, -6}, FigureStyle::Citizen, {1, 1, 1, 1});
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  ViewPlan v = rs.BuildView(*cam, 960, 540);
  ASSERT_EQ(v.skinned.size(), 2u) << "citizens share a batch, the officer has his own";
  EXPECT_EQ(v.skinned[0].instances.size(), 2u) << "the citizen behind the camera is culled";
  EXPECT_EQ(v.skinTexels.size(), 3u * kFigureTexels);
  // Each figure's palette holds its own shirt.
  const int second = static_cast<int>(v.skinned[0].instances[1].color.x);
  EXPECT_EQ(v.skinTexels[static_cast<std::size_t>(second + 2 * kSlotSuit)], Vec4(0, 1, 0, 0.25f));
}

// The cape's hem (its bottom row's centre) relative to the figure.
Vec3 Hem(const HumanoidFigure& fig) {
  const Cloth& c = fig.cloth();
  return c.Point(c.settings().columns / 2, c.settings().rows - 1) - fig.transform().position();
}

TEST(RenderHumanoidFigure, TheCapeHangsAndStreamsAsCloth) {
  test::SceneTestContext world(0.02f);
  GameObject* o = world.Spawn("Hero");
  auto* fig = o->AddComponent<HumanoidFigure>();
  world.Step(60);
  ASSERT_TRUE(fig->cloth().ready());
  // At rest it hangs down the back, off the body.
  const Vec3 rest = Hem(*fig);
  EXPECT_LT(rest.y, 0.6f);
  EXPECT_LT(rest.z, -0.1f);
  // Flying forward (+z) fast it streams out behind, up towards the shoulders.
  for (int i = 0; i < 60; ++i) {
    o->transform().setPosition(o->transform().position() + Vec3(0, 0, 15.0f * world.dt));
    world.Step();
  }
  const Vec3 flying = Hem(*fig);
  EXPECT_GT(flying.y, rest.y + 0.4f);
  EXPECT_LT(flying.z, rest.z - 0.4f);
  // Moving backwards the air pushes it towards the body: the capsules keep it out of the legs.
  for (int i = 0; i < 60; ++i) {
    o->transform().setPosition(o->transform().position() + Vec3(0, 0, -6.0f * world.dt));
    world.Step();
  }
  const Vec3 o0 = o->transform().position();
  for (Vec3 p : fig->cloth().points()) {
    const Vec3 d = p - o0;
    if (d.y > 0.9f && d.y < 1.45f) EXPECT_GT(std::hypot(d.x, d.z), 0.1f) << "inside the torso at height " << d.y;
  }
  // A cut to a far place is not flight: the cape is laid out afresh, hanging.
  o->transform().setPosition(o->transform().position() + Vec3(0, 0, 500));
  world.Step();
  EXPECT_LT(Distance(Hem(*fig), rest), 0.5f);
  // The drawn mesh is two-sided: every triangle once each way.
  auto mesh = fig->capeMesh();
  ASSERT_TRUE(mesh);
  const int cols = fig->cloth().settings().columns, rows = fig->cloth().settings().rows;
  EXPECT_EQ(mesh->triangleCount(), static_cast<std::size_t>(4 * (cols - 1) * (rows - 1)));
}

}  // namespace
}  // namespace cape
