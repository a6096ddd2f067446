// The walker and the city generator from scene data: tuning values load, and values out of range
// fail the load naming the file and the field.
#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/data/DataError.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/kit/city/CityGenerator.h"
#include "tests/support/LoadError.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape::test {
namespace {

// Loads small scenes from JSON written on the spot and checks what the components make of their
// fields. The fixture writes the project file and points the engine at the temporary folder; a
// test then supplies the scene file and loads it through the engine's scene list. One test reads
// good values back from the live components. The parameterized suite gives one faulty component
// per case to a shared helper and compares the complete error text, so the wording of the messages
// is part of what is held fixed.
class KitDataTest : public ::testing::Test {
protected:
  // Runs before each test body, so the project's scene list and layer names are in place before a
  // scene is loaded.
  void SetUp() override {
    // The scene file is only named here; a test has to write it before loading. The layer names
    // matter too: "Ground" and "Walls" resolve through this table, while "Lava" is absent from it
    // and so serves as the unknown layer below.
    assets.Write("project.json", R"({"scenes": [{"index": 0, "name": "Scene", "file": "scenes/Scene.json"}],
      "tags": [], "layers": {"8": "Impact", "10": "Walls", "11": "Ground"}})");
    world.UseAssets(assets.dir);
  }
  // The lookup result is dereferenced directly, so the project file must keep a scene with index
  // 0.
  Scene* Load() { return world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0)); }

  // Declared before the world, so it is destroyed after it and the folder object outlives the
  // engine that was pointed at it.
  TempAssets assets;
  SceneTestContext world{0.02f};
};

TEST_F(KitDataTest, TheWalkerTakesItsTuningFromTheScene) {
  // The body's constraints of 0 and the capsule's height of 1.6 are inputs to the last two checks,
  // which look at what the walker does with its neighbours rather than at its own fields.
  assets.Write("scenes/Scene.json", R"({"objects": [{"name": "Walker", "components": [
    {"type": "Rigidbody", "fields": {"constraints": 0}},
    {"type": "CapsuleCollider", "fields": {"center": [0, 0.8, 0], "height": 1.6, "radius": 0.25}},
    {"type": "ThirdPersonCharacter", "fields": {"m_RunSpeed": 4.5, "m_WalkSpeed": 1.5, "m_SprintMultiplier": 2,
      "m_JumpPower": 7, "m_GravityMultiplier": 2.5, "m_AirControl": 0.5, "m_CrouchHeightScale": 0.6,
      "m_GroundCheckDistance": 0.2, "m_MovingTurnSpeed": 300, "m_StationaryTurnSpeed": 90,
      "m_GroundAcceleration": 25, "m_CrouchSpeedMultiplier": 0.4, "m_SolidLayers": ["Ground", "Walls"]}}]}]})");
  Load();
  GameObject* w = world.engine.FindObject("/Walker");
  auto* c = w->GetComponent<ThirdPersonCharacter>();
  EXPECT_FLOAT_EQ(c->m_RunSpeed, 4.5f);
  EXPECT_FLOAT_EQ(c->m_GravityMultiplier, 2.5f);
  EXPECT_FLOAT_EQ(c->m_CrouchHeightScale, 0.6f);
  // Layer names become bits by their project number: Walls is 10 and Ground is 11, giving 1024 +
  // 2048 = 3072. The order of names in the list does not affect the mask.
  EXPECT_EQ(c->m_SolidLayers.value, (1 << 10) | (1 << 11));
  EXPECT_FLOAT_EQ(c->standingHeight(), 1.6f) << "the standing capsule is taken when it wakes";
  // 112 is 16 + 32 + 64, three bits set although the scene loaded 0. Exact equality also requires
  // that no other constraint bit is set.
  EXPECT_EQ(w->GetComponent<Rigidbody>()->constraints, 112) << "rotation frozen whatever the data says";
}

using BadCase = BadComponentCase;  // `expected`: the place and message

// Each case gets a fresh fixture, with its own assets and engine, so a failed load leaves nothing
// behind for the next one.
class KitBadDataTest : public KitDataTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(KitBadDataTest, FailsTheLoadNamingTheFileAndTheField) {
  std::string file;
  // The helper also reports the scene's file name through the last argument. Keeping the call in
  // its own statement ensures the name is filled in before the comparison reads it.
  const std::string error = LoadErrorOfComponents(assets, world, GetParam().component, &file);
  EXPECT_EQ(error, file + ": " + GetParam().expected);
}

// Paths count from 0 and go as deep as the fault: "Lava" is the second layer, so its path ends in
// /1, whereas a rule about a whole list, such as the three counts by quality, stops at the field
// and prints the list. The name of each case becomes part of the test's name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitBadDataTest,
    ::testing::Values(
        BadCase{"NegativeJumpPower", R"({"type": "ThirdPersonCharacter", "fields": {"m_JumpPower": -1}})",
                "/objects/0/components/0/fields/m_JumpPower: must not be negative, found -1"},
        BadCase{"NegativeRunSpeed", R"({"type": "ThirdPersonCharacter", "fields": {"m_RunSpeed": -5.5}})",
                "/objects/0/components/0/fields/m_RunSpeed: must not be negative, found -5.5"},
        BadCase{"CrouchScaleAboveOne", R"({"type": "ThirdPersonCharacter", "fields": {"m_CrouchHeightScale": 1.5}})",
                "/objects/0/components/0/fields/m_CrouchHeightScale: must lie between 0 and 1, found 1.5"},
        BadCase{"AirControlText", R"({"type": "ThirdPersonCharacter", "fields": {"m_AirControl": "some"}})",
                "/objects/0/components/0/fields/m_AirControl: expected a number, found the string \"some\""},
        BadCase{"UnknownSolidLayer", R"({"type": "ThirdPersonCharacter", "fields": {"m_SolidLayers": ["Ground", "Lava"]}})",
                "/objects/0/components/0/fields/m_SolidLayers/1: unknown layer \"Lava\""},
        BadCase{"WalkerStateFromData", R"({"type": "ThirdPersonCharacter", "fields": {"m_IsGrounded": false}})",
                "/objects/0/components/0/fields/m_IsGrounded: field \"m_IsGrounded\" of ThirdPersonCharacter is state, "
                "not set from data"},
        BadCase{"NoBlocks", R"({"type": "CityGenerator", "fields": {"blocksX": 0}})",
                "/objects/0/components/0/fields/blocksX: must be a whole number from 1 to 64, found 0"},
        BadCase{"TooManyLots", R"({"type": "CityGenerator", "fields": {"lotsPerSide": 100}})",
                "/objects/0/components/0/fields/lotsPerSide: must be a whole number from 1 to 64, found 100"},
        BadCase{"NegativeStreet", R"({"type": "CityGenerator", "fields": {"streetWidth": -14}})",
                "/objects/0/components/0/fields/streetWidth: must not be negative, found -14"},
        BadCase{"EmptyShareAboveOne", R"({"type": "CityGenerator", "fields": {"emptyLotShare": 2}})",
                "/objects/0/components/0/fields/emptyLotShare: must lie between 0 and 1, found 2"},
        BadCase{"NegativePeople", R"({"type": "CityGenerator", "fields": {"peopleCount": -1}})",
                "/objects/0/components/0/fields/peopleCount: must be a whole number from 0 to 2000, found -1"},
        BadCase{"TooManyCars", R"({"type": "CityGenerator", "fields": {"parkedCars": 100000}})",
                "/objects/0/components/0/fields/parkedCars: must be a whole number from 0 to 2000, found 100000"},
        BadCase{"TwoCountsByQuality", R"({"type": "TrafficManager", "fields": {"carsByQuality": [10, 20]}})",
                "/objects/0/components/0/fields/carsByQuality: must be empty or three counts of 0 or more (low, medium, "
                "high quality), found [10,20]"},
        BadCase{"NegativePeopleByQuality", R"({"type": "TrafficManager", "fields": {"peopleByQuality": [20, -1, 80]}})",
                "/objects/0/components/0/fields/peopleByQuality: must be empty or three counts of 0 or more (low, medium, "
                "high quality), found [20,-1,80]"},
        BadCase{"MissingBuildingTemplate",
                R"({"type": "CityGenerator", "fields": {"buildingTemplates": ["templates/Nowhere.json"]}})",
                "/objects/0/components/0/fields/buildingTemplates/0: no template file \"templates/Nowhere.json\" in "
                "the assets folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
