// The lit shader's variants (a pattern, the burnt look, the shadow lookup compiled in only where
// a copy needs it): each one compiles, and each draws what the one shader with run-time
// choices drew.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

constexpr int kW = 160, kH = 90;

struct LitVariants : ::testing::Test {
  test::SceneTestContext world;
  Camera* camera = nullptr;

  void SetUp() override {
    std::string why;
    if (!MakeOffscreenContextCurrent(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
    GameObject* cam = world.Spawn("Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 6, -9});
    cam->transform().LookAt({0, 0, 0});
    camera = cam->AddComponent<Camera>();
    GameObject* sun = world.Spawn("Sun");
    sun->transform().setEulerAngles({60, 0, 0});
    sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  }

  MeshRenderer* Box(Vec3 pos, Vec3 size, Material m) {
    GameObject* o = world.Spawn("Box");
    o->transform().setPosition(pos);
    o->AddComponent<MeshFilter>()->size = size;
    auto* r = o->AddComponent<MeshRenderer>();
    r->sharedMaterial = MaterialRef::Make(m);
    return r;
  }

  // The frame's pixels (bottom row first); fails the test when it cannot draw.
  std::vector<std::uint8_t> Draw() {
    world.Step();
    std::vector<std::uint8_t> px;
    std::string error;
    EXPECT_TRUE(world.engine.GetSystem<RenderSystem>()->DrawToPixels(kW, kH, px, &error)) << error;
    return px;
  }
  Vec3 At(const std::vector<std::uint8_t>& px, Vec3 world) const {
    const Vec3 s = camera->WorldToScreenPoint(world);
    const int x = std::clamp(static_cast<int>(s.x * kW / camera->targetWidth()), 0, kW - 1);
    const int y = std::clamp(static_cast<int>(s.y * kH / camera->targetHeight()), 0, kH - 1);
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
};

TEST_F(LitVariants, EveryPatternBurntOrNotWithAndWithoutShadowsDraws) {
  Material floor;
  floor.color = {0.7f, 0.7f, 0.7f, 1};
  Box({0, -0.05f, 0}, {30, 0.1f, 30}, floor);
  for (int p = 0; p < kMaterialPatterns; ++p)
    for (int burnt = 0; burnt < 2; ++burnt) {
      Material m;
      m.pattern = static_cast<MaterialPattern>(p);
      m.burnt = burnt == 1;
      Box({static_cast<float>(p) - 3, 0.5f, burnt * 1.5f}, {0.8f, 1, 0.8f}, m);
    }
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  for (int level : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
    rs.quality = RenderQuality::Preset(level);
    const auto px = Draw();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kW) * kH * 4) << "quality " << level;
  }
}

TEST_F(LitVariants, BurntCopiesOfOneMaterialDrawCharredBesideTheirPlainTwin) {
  Material white;
  white.color = {0.9f, 0.9f, 0.9f, 1};
  MeshRenderer* plain = Box({-1.5f, 1, 0}, {2, 2, 2}, white);
  MeshRenderer* wreck = Box({1.5f, 1, 0}, {2, 2, 2}, white);
  white.burnt = true;
  wreck->setSharedMaterial(MaterialRef::Make(white));
  const auto px = Draw();
  const Vec3 a = At(px, plain->transform().position() + Vec3(0, 1, 0)), b = At(px, wreck->transform().position() + Vec3(0, 1, 0));
  EXPECT_GT(a.x + a.y + a.z, 3 * (b.x + b.y + b.z)) << "plain " << a.x << ", burnt " << b.x;
}

TEST_F(LitVariants, TheShadowLookupDarkensWhatIsUnderACasterOnlyWhenShadowsAreOn) {
  Material floor;
  floor.color = {0.8f, 0.8f, 0.8f, 1};
  Box({0, -0.05f, 0}, {30, 0.1f, 30}, floor);
  Material roof;
  roof.color = {0.5f, 0.1f, 0.1f, 1};
  Box({0, 3, 0}, {3, 0.2f, 3}, roof);  // a canopy on no legs: its shadow falls behind it
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  // The sun falls 60 degrees down towards +z: the canopy's shadow centre is 3 / tan 60 behind.
  const Vec3 shaded(0, 0, 3 / std::tan(60 * Deg2Rad)), open(-6, 0, -3);
  struct Case {
    int level;
    bool shadowed;
  };
  for (const Case c : {Case{RenderQuality::Low, false}, Case{RenderQuality::Medium, true}, Case{RenderQuality::High, true}}) {
    rs.quality = RenderQuality::Preset(c.level);
    const auto px = Draw();
    const Vec3 in = At(px, shaded), out = At(px, open);
    if (c.shadowed) EXPECT_LT(in.x, out.x * 0.8f) << "quality " << c.level << ": " << in.x << " vs " << out.x;
    else EXPECT_NEAR(in.x, out.x, 0.05f) << "quality " << c.level << " has no shadows";
  }
}

// Closed solids cast with their back faces only; a plane, one-sided, casts whichever way it
// faces.
TEST_F(LitVariants, APlaneCastsAShadowWhicheverWayItFaces) {
  Material floor;
  floor.color = {0.8f, 0.8f, 0.8f, 1};
  Box({0, -0.05f, 0}, {30, 0.1f, 30}, floor)->castShadows = false;
  GameObject* sheet = world.Spawn("Sheet");
  sheet->transform().setPosition({0, 3, 0});
  sheet->AddComponent<MeshFilter>()->mesh = MeshShape::Plane;
  sheet->GetComponent<MeshFilter>()->size = Vec3(3, 0, 3);
  Material m;
  m.color = {0.5f, 0.1f, 0.1f, 1};
  sheet->AddComponent<MeshRenderer>()->sharedMaterial = MaterialRef::Make(m);
  world.engine.GetSystem<RenderSystem>()->quality = RenderQuality::Preset(RenderQuality::Medium);
  const Vec3 shaded(0, 0, 3 / std::tan(60 * Deg2Rad)), open(-6, 0, -3);
  for (float tilt : {0.0f, 180.0f}) {  // facing the sun, then facing the floor
    sheet->transform().setEulerAngles({tilt, 0, 0});
    const auto px = Draw();
    EXPECT_LT(At(px, shaded).x, At(px, open).x * 0.8f) << "the sheet turned " << tilt << " degrees";
  }
}

// The last caster's shadow goes with it: a frame with shadows and nothing to cast them clears
// the map rather than keeping the frame before's.
TEST_F(LitVariants, AShadowGoesWithItsLastCaster) {
  Material floor;
  floor.color = {0.8f, 0.8f, 0.8f, 1};
  MeshRenderer* ground = Box({0, -0.05f, 0}, {30, 0.1f, 30}, floor);
  ground->castShadows = false;
  Material roof;
  roof.color = {0.5f, 0.1f, 0.1f, 1};
  MeshRenderer* canopy = Box({0, 3, 0}, {3, 0.2f, 3}, roof);
  world.engine.GetSystem<RenderSystem>()->quality = RenderQuality::Preset(RenderQuality::Medium);
  const Vec3 shaded(0, 0, 3 / std::tan(60 * Deg2Rad)), open(-6, 0, -3);
  auto px = Draw();
  ASSERT_LT(At(px, shaded).x, At(px, open).x * 0.8f) << "the canopy casts a shadow";
  canopy->castShadows = false;
  px = Draw();
  EXPECT_NEAR(At(px, shaded).x, At(px, open).x, 0.05f) << "no caster is left, nor is its shadow";
}

// Point lights run a loop of a fixed length per variant (0, 2, 4 or 8 slots, the spare ones
// blank): every light the quality allows lights its spot, whatever the count, and none past it.
TEST_F(LitVariants, EachAllowedPointLightLightsItsSpotWhateverTheirNumber) {
  world.engine.scenes().activeScene()->ForEachObject([](GameObject& g) {
    if (auto* l = g.GetComponent<Light>()) l->intensity = 0;  // the sun off: only the lamps light
  });
  Material floor;
  floor.color = {0.8f, 0.8f, 0.8f, 1};
  Box({0, -0.05f, 0}, {30, 0.1f, 30}, floor);
  const Vec3 spots[] = {{-4, 0, -2}, {4, 0, -2}, {-4, 0, 3}, {4, 0, 3}, {0, 0, 0}};
  std::vector<Light*> lamps;
  for (const Vec3 at : spots) {
    GameObject* o = world.Spawn("Lamp");
    o->transform().setPosition(at + Vec3(0, 0.8f, 0));
    Light* l = o->AddComponent<Light>();
    l->lightType = LightType::Point;
    l->range = 2.5f;
    l->intensity = 3;
    l->set_enabled(false);
    lamps.push_back(l);
  }
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  const Vec3 dark = Vec3(0, 0, -5);  // beyond every lamp's reach
  struct Case {
    int lamps, allowed, lit;
  };
  for (const Case c : {Case{0, 8, 0}, Case{1, 8, 1}, Case{3, 8, 3}, Case{5, 8, 5}, Case{5, 2, 2}}) {
    for (std::size_t i = 0; i < lamps.size(); ++i) lamps[i]->set_enabled(static_cast<int>(i) < c.lamps);
    rs.quality.pointLights = c.allowed;
    const auto px = Draw();
    const float black = At(px, dark).x;
    int lit = 0;
    for (const Vec3 at : spots) lit += At(px, at).x > black + 0.1f ? 1 : 0;
    EXPECT_EQ(lit, c.lit) << c.lamps << " lamps, " << c.allowed << " allowed";
  }
}

}  // namespace
}  // namespace cape
