// A cloth flag streams out with the wind and is drawn through its object's mesh filter.
#include <gtest/gtest.h>

#include "platform/render/ClothFlag.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

TEST(RenderClothFlag, StreamsDownwindAndIsDrawnAsCloth) {
  for (Vec3 wind : {Vec3(6, 0, 0), Vec3(0, 0, -6)}) {
    test::SceneTestContext world(0.02f);
    GameObject* o = world.Spawn("Flag");
    o->transform().setPosition({10, 20, 0});
    auto* filter = o->AddComponent<MeshFilter>();
    o->AddComponent<MeshRenderer>();
    auto* flag = o->AddComponent<ClothFlag>();
    flag->wind = wind;
    world.RunSeconds(3);
    // The free edge's middle, from the pole: out along the wind, about the flag's width.
    const Cloth& c = flag->cloth();
    const Vec3 edge = c.Point(c.settings().columns / 2, c.settings().rows - 1) - Vec3(10, 20 + flag->height * 0.5f, 0);
    EXPECT_GT(Dot(edge, Normalized(wind)), flag->width * 0.6f) << wind.x << "," << wind.z;
    EXPECT_LT(Magnitude(edge), flag->width * 1.2f) << "the cloth does not stretch";
    auto mesh = filter->sharedMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "flag cloth");
  }
}

}  // namespace
}  // namespace cape
