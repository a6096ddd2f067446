// The effect templates of the game's assets: each loads and copies into a scene; the
// explosion's fireball is on its root (its lifetime is read from there), every part of it is
// over within that lifetime + 5 s, its debris falls back, and it shakes the camera; the fire
// burns on; the laser beam template carries its beam.
#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/data/Template.h"
#include "platform/kit/effects/CameraShake.h"
#include "platform/kit/laser/LaserBeam.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

class EffectTemplatesTest : public ::testing::Test {
protected:
  void SetUp() override { world.UseAssets(CAPE_SOURCE_DIR "/assets"); }
  GameObject* Copy(const std::string& file, Vec3 at = Vec3(0.0f)) {
    ReadContext ctx;
    ctx.file = file;
    const TemplateRef t = AssetDatabase::Current().LoadTemplate(file, ctx);
    return Instantiate(t, at, Quat(1, 0, 0, 0));
  }
  static std::vector<ParticleSystem*> Systems(GameObject& g) {
    std::vector<ParticleSystem*> out;
    g.GetComponentsInChildren<ParticleSystem>(out, true);
    return out;
  }
  SceneTestContext world{0.05f};
};

TEST_F(EffectTemplatesTest, AnExplosionBurstsShakesAndIsOverWithinItsLifetime) {
  GameObject* cam = world.Spawn("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform().setPosition({0, 2, -10});
  GameObject* boom = Copy("templates/ExplosionEffect.json", {0, 1, 0});
  ASSERT_NE(boom, nullptr);
  ParticleSystem* fireball = boom->GetComponent<ParticleSystem>();
  ASSERT_NE(fireball, nullptr);
  EXPECT_FALSE(fireball->looping);
  const std::vector<ParticleSystem*> parts = Systems(*boom);
  ASSERT_EQ(parts.size(), 4u);  // fireball, smoke, debris, sparks

  world.Step(4);
  for (ParticleSystem* p : parts) EXPECT_GT(p->particleCount(), 0) << p->gameObject().name;
  EXPECT_NE(cam->transform().position(), Vec3(0, 2, -10));  // shaken
  // Debris flies up and out, then falls: after a second and a half most of it is coming down.
  ParticleSystem* debris = nullptr;
  for (ParticleSystem* p : parts)
    if (p->gameObject().name == "Debris") debris = p;
  ASSERT_NE(debris, nullptr);
  world.RunSeconds(1.5f);
  int falling = 0;
  for (const Particle& q : debris->particles()) falling += q.velocity.y < 0;
  EXPECT_GT(falling, debris->particleCount() / 2);

  world.RunSeconds(fireball->duration + 5 - 1.7f);
  for (ParticleSystem* p : parts) EXPECT_FALSE(p->IsAlive()) << p->gameObject().name;
  EXPECT_EQ(cam->transform().position(), Vec3(0, 2, -10));
}

TEST_F(EffectTemplatesTest, FireBurnsOnAndImpactsAreShortBursts) {
  GameObject* fire = Copy("templates/FireEffect.json");
  world.RunSeconds(10);
  for (ParticleSystem* p : Systems(*fire)) EXPECT_TRUE(p->isEmitting()) << p->gameObject().name;
  for (const char* file : {"templates/HitImpactFlesh.json", "templates/HitImpactMetal.json"}) {
    GameObject* hit = Copy(file);
    ParticleSystem* p = hit->GetComponent<ParticleSystem>();
    ASSERT_NE(p, nullptr) << file;
    world.Step();
    EXPECT_GT(p->particleCount(), 0) << file;
    world.RunSeconds(1);
    EXPECT_FALSE(p->IsAlive()) << file;
  }
}

TEST_F(EffectTemplatesTest, TheLaserBeamTemplateCarriesItsBeam) {
  GameObject* beam = Copy("templates/LaserBeam.json");
  ASSERT_NE(beam->GetComponent<LaserBeam>(), nullptr);
  EXPECT_FLOAT_EQ(beam->GetComponent<LaserBeam>()->maxLength, 50);
}

}  // namespace
}  // namespace cape::test
