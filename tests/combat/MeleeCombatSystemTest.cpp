// Melee: the attack gate (on the ground, no gun, below a run, at most once per wait, the
// counter running regardless) and the blow: every damageable collider in the sphere 1 m up and
// 0.4 m ahead is hurt - twice for two colliders, through a parent - with a hit sound, or a
// whoosh on a miss; the punch animations land blows through their events.
#include "combat/MeleeCombatSystem.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "tests/combat/CombatFixture.h"

namespace cape::test {
namespace {

class MeleeCombatSystemTest : public CombatFixture {
protected:
  MeleeCombatSystem* SpawnFighter(Vec3 at = Vec3(0.0f)) {
    GameObject* o = world.Spawn("Fighter");
    o->transform().setPosition(at);
    animator = o->AddComponent<Animator>();
    animator->controller =
        AnimatorControllerRef{AnimatorController::Load(CAPE_SOURCE_DIR "/assets/animators/Humanoid.json")};
    auto* m = o->AddComponent<MeleeCombatSystem>();
    m->waitForNextCombo = 0.5f;
    m->detectionRadius = 0.5f;
    m->detectableLayers = LayerMask::Everything();
    m->hitSounds = {hit};
    m->airWooshSounds = {whoosh};
    return m;
  }
  AudioSource* Source(MeleeCombatSystem& m) {
    for (auto& c : m.gameObject().children())
      if (c->name == "Combat AudioSource") return c->GetComponent<AudioSource>();
    return nullptr;
  }
  Animator* animator = nullptr;
  AudioClipRef hit{std::make_shared<AudioClip>()}, whoosh{std::make_shared<AudioClip>()};
};

struct GateCase {
  const char* name;
  bool onGround, holdingWeapon;
  float forward;
  bool strikes;
  const char* seated = nullptr;  // "DriveCar" or "DriveBike" set
};

class MeleeGateTest : public MeleeCombatSystemTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(MeleeGateTest, StartsABlowOnlyOnTheGroundEmptyHandedAndBelowARun) {
  const GateCase& c = GetParam();
  MeleeCombatSystem* m = SpawnFighter();
  world.Step();
  animator->SetBool("OnGround", c.onGround);
  animator->SetBool("isHoldingWeapon", c.holdingWeapon);
  animator->SetFloat("Forward", c.forward);
  if (c.seated) animator->SetBool(c.seated, true);
  m->SetMeleeAttackInput(true);
  // Each trigger takes the animator from the ground into the first punch.
  int triggers = 0;
  bool punching = false;
  for (int i = 0; i < 40; ++i) {  // 0.8 s held
    world.Step();
    const bool now = animator->IsInState(0, "Punch1") || animator->GetNextAnimatorStateInfo(0).IsName("Punch1");
    triggers += now && !punching;
    punching = now;
    animator->SetFloat("Forward", c.forward);
  }
  // The counter starts at 0: the first blow comes after the wait (0.5 s), not at once.
  EXPECT_EQ(triggers, c.strikes ? 1 : 0);
  EXPECT_EQ(m->canAttackNow(), c.strikes);
  EXPECT_GE(m->comboCounter(), c.strikes ? 0.0f : 0.5f);  // it ran either way
}

INSTANTIATE_TEST_SUITE_P(Cases, MeleeGateTest,
                         ::testing::Values(GateCase{"Standing", true, false, 0, true},
                                           GateCase{"Walking", true, false, 1.49f, true},
                                           GateCase{"RunningAtTheLimit", true, false, 1.5f, false},
                                           GateCase{"InTheAir", false, false, 0, false},
                                           GateCase{"GunDrawn", true, true, 0, false},
                                           GateCase{"InACar", true, false, 0, false, "DriveCar"},
                                           GateCase{"OnABike", true, false, 0, false, "DriveBike"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held down, the attack starts a blow once per wait and no more: an animator with the
// parameters alone (no transition consumes the trigger), reset after each read, counts every
// blow the system starts.
TEST_F(MeleeCombatSystemTest, AHeldAttackStartsABlowAtMostOncePerWait) {
  MeleeCombatSystem* m = SpawnFighter();
  animator->controller = AnimatorControllerRef{AnimatorController::FromJson(
      Json::parse(R"({"parameters": [{"name": "OnGround", "kind": "bool", "default": true},
                                     {"name": "isHoldingWeapon", "kind": "bool", "default": false},
                                     {"name": "Forward", "kind": "float", "default": 0},
                                     {"name": "meleeAttack", "kind": "trigger"}],
                      "layers": [{"name": "Base", "states": [{"name": "Idle", "length": 1}]}]})"),
      "params.json")};
  world.Step();
  m->SetMeleeAttackInput(true);
  std::vector<int> blowFrames;
  for (int frame = 1; frame <= 80; ++frame) {  // 1.6 s held at 0.02 s a frame
    world.Step();
    if (animator->GetBool("meleeAttack")) {
      blowFrames.push_back(frame);
      animator->ResetTrigger("meleeAttack");
    }
  }
  // Blows at 0.5, 1.0 and 1.5 s (one frame either way for the float sums), none between.
  ASSERT_EQ(blowFrames.size(), 3u);
  for (std::size_t i = 1; i < blowFrames.size(); ++i) EXPECT_NEAR(blowFrames[i] - blowFrames[i - 1], 25, 1);
}

TEST_F(MeleeCombatSystemTest, ABlowHurtsEveryDamageableColliderInTheSphereAndWhooshesOnAMiss) {
  MeleeCombatSystem* m = SpawnFighter();
  // Ahead of the fighter at chest height: a probe with two colliders, a collider whose
  // damageable sits on its parent, and a plain crate.
  HitRecorder* twice = SpawnProbe("Twice", {0.2f, 1, 0.5f}, Vec3(0.2f));
  GameObject* second = world.Spawn("Second", &twice->gameObject());
  second->AddComponent<BoxCollider>()->size = Vec3(0.2f);
  HitRecorder* parent = SpawnProbe("Parent", {-5, 0, 0});
  GameObject* arm = world.Spawn("Arm", &parent->gameObject());
  arm->transform().setPosition({-0.2f, 1, 0.4f});
  arm->AddComponent<BoxCollider>()->size = Vec3(0.2f);
  world.Step();

  m->ApplyDamageToTarget(12);
  EXPECT_FALSE(Source(*m)->loop) << "a blow's sound plays once";
  EXPECT_FALSE(Source(*m)->playOnAwake);
  EXPECT_EQ(twice->hits, (std::vector<float>{12, 12}));
  EXPECT_EQ(twice->attackers.front(), "Fighter");
  EXPECT_EQ(parent->hits, (std::vector<float>{12}));
  EXPECT_EQ(Source(*m)->clip, hit);

  // Turned away: nothing in reach but air.
  m->transform().setRotation(Euler(0, 180, 0));
  m->ApplyDamageToTarget(12);
  EXPECT_EQ(twice->hits.size(), 2u);
  EXPECT_EQ(Source(*m)->clip, whoosh);

  // Only a crate in reach: a whoosh too.
  StaticBox("Crate", {0, 1, -0.4f}, Vec3(0.3f));
  Source(*m)->clip = AudioClipRef{};
  m->ApplyDamageToTarget(12);
  EXPECT_EQ(Source(*m)->clip, whoosh);
}

TEST_F(MeleeCombatSystemTest, TheComboLandsItsBlowsThroughTheAnimationEvents) {
  MeleeCombatSystem* m = SpawnFighter();
  m->waitForNextCombo = 0.3f;  // shorter than a blow, so each press chains on
  HitRecorder* target = SpawnProbe("Target", {0, 1, 0.6f}, Vec3(0.4f));
  world.Step();
  m->SetMeleeAttackInput(true);
  world.RunSeconds(2.5f);
  // Three distinct blows of the combo: two punches of 10 and the finishing kick of 20.
  ASSERT_GE(target->hits.size(), 3u);
  EXPECT_EQ((std::vector<float>(target->hits.begin(), target->hits.begin() + 3)), (std::vector<float>{10, 10, 20}));
}

}  // namespace
}  // namespace cape::test
