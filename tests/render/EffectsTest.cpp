// The ready-made effects under assets/templates/fx: the one-shots play out and remove
// themselves, the looping ones keep burning, and their flashes fade.
#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/data/Template.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Each effect plays in a fresh world, so a leftover from one can't be found by path in the next.
TEST(RenderEffects, OneShotsRemoveThemselvesLoopsKeepGoing) {
  struct Case {
    const char* file;
    bool oneShot;
  };
  for (const Case& c : {Case{"MuzzleFlash", true}, Case{"Sparks", true}, Case{"Dust", true}, Case{"Explosion", true},
                        Case{"Fire", false}, Case{"Smoke", false}}) {
    test::SceneTestContext world(0.05f);
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    ReadContext ctx;
    const TemplateRef t = world.engine.GetSystem<AssetDatabase>()->LoadTemplate(std::string("templates/fx/") + c.file + ".json", ctx);
    GameObject* fx = Instantiate(t, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(fx, nullptr) << c.file;
    // The path is copied while the object still exists: a one-shot destroys itself during the six
    // seconds below, after which `fx` and `ps` must not be touched and only a lookup by path can
    // tell whether it is gone.
    const std::string path = "/" + fx->name;
    world.Step(2);
    ParticleSystem* ps = fx->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr) << c.file;
    EXPECT_GT(ps->particleCount(), 0) << c.file << " shows at once";
    world.RunSeconds(6);
    EXPECT_EQ(world.engine.FindObject(path) == nullptr, c.oneShot) << c.file;
  }
}

// The samples fall at about 0.05, 0.25 and 0.75 s of a 0.5 s fade: near the start, halfway and
// past the end, where the value has to be exactly 0 and not negative.
TEST(RenderEffects, AFlashFadesOutOverItsTime) {
  test::SceneTestContext world(0.05f);
  Light* l = world.SpawnWith<Light>("Flash");
  l->lightType = LightType::Point;
  l->fadeTime = 0.5f;
  world.Step();
  const float early = l->Fade();
  world.RunSeconds(0.2f);
  const float mid = l->Fade();
  world.RunSeconds(0.5f);
  EXPECT_GT(early, mid);
  EXPECT_GT(mid, 0.0f);
  EXPECT_EQ(l->Fade(), 0.0f);
  // Zero means no fade at all, so the light is back at full strength although its earlier fade had
  // already run out.
  l->fadeTime = 0;
  EXPECT_EQ(l->Fade(), 1.0f) << "a steady light";
}

}  // namespace
}  // namespace cape
