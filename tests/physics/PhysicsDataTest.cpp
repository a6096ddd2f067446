// Colliders and bodies from scene data: fields load and dump, shape values out of range fail
// the load with the file and the field's path, and project.json's layer collision pairs.
#include "platform/data/AssetDatabase.h"
#include "platform/data/Dump.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/TempAssets.h"

namespace cape::test {
namespace {

// Every test starts with its own temporary project, whose one build scene is "Scene" and whose
// layer pairs the world reads from disk.
class PhysicsDataTest : public PhysicsFixture {
protected:
  // The project is written before the world is pointed at its directory. The second argument is
  // spliced into project.json as further members, hence its leading comma.
  void SetUp() override {
    assets.WriteProject({"Scene"}, R"(, "layerCollisions": [["Impact", "Default"]])");
    world.UseAssets(assets.dir);
  }
  // Build scene 0 is the "Scene" listed in SetUp, so a test must write scenes/Scene.json first. A
  // DataError from the load passes through to the caller.
  Scene* Load() { return world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0)); }
  TempAssets assets;
};

TEST_F(PhysicsDataTest, ScenesSetColliderAndBodyFieldsAndTheDumpShowsThem) {
  assets.Write("scenes/Scene.json", R"({"objects": [
    {"name": "Hero", "position": [0, 5, 0], "components": [
      {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "direction": 2, "center": [0, 0.9, 0], "friction": 0.2}},
      {"type": "Rigidbody", "fields": {"mass": 70, "constraints": 112, "useGravity": false}}]},
    {"name": "Pad", "components": [{"type": "BoxCollider", "fields": {"size": [2, 0.1, 2], "isTrigger": true}}]},
    {"name": "Ball", "components": [{"type": "SphereCollider", "enabled": false, "fields": {"radius": 0.25}}]}]})");
  Load();
  GameObject* hero = world.engine.FindObject("/Hero");
  auto* capsule = hero->GetComponent<CapsuleCollider>();
  auto* rb = hero->GetComponent<Rigidbody>();
  EXPECT_EQ(capsule->direction, 2);
  EXPECT_FLOAT_EQ(capsule->height, 1.8f);
  EXPECT_FLOAT_EQ(rb->mass, 70);
  EXPECT_EQ(rb->constraints, 112);
  // The capsule is listed before the Rigidbody in the scene, so the link can't depend on component
  // order.
  EXPECT_EQ(capsule->attachedRigidbody(), rb);
  EXPECT_TRUE(world.engine.FindObject("/Pad")->GetComponent<BoxCollider>()->isTrigger);
  EXPECT_FALSE(world.engine.FindObject("/Ball")->GetComponent<SphereCollider>()->inWorld());
  // Three colliders are loaded, but Ball's is disabled, which leaves Hero's capsule and Pad's box.
  EXPECT_EQ(physics().colliderCount(), 2u);

  // The dump lists components in scene order: index 0 is the capsule, index 1 the body.
  const Json dump = DumpObject(*hero, AssetDatabase::Current().project());
  const Json& cap = dump["components"][0]["fields"];
  EXPECT_EQ(cap["direction"], 2);
  EXPECT_EQ(cap["attachedRigidbody"], "/Hero");
  // Direction 2 lays the capsule along Z, so its height of 1.8 shows up as the third size
  // component; the centre offset moves the bounds without resizing them.
  EXPECT_NEAR(cap["bounds"]["size"][2].get<float>(), 1.8f, 1e-4);
  const Json& body = dump["components"][1]["fields"];
  EXPECT_EQ(body["velocity"], Json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_TRUE(body.contains("isKinematic") && body.contains("centerOfMass") && body.contains("angularDrag"));
}

struct BadShapeCase {
  const char* name;
  const char* component;  // type and fields of the one component
  const char* expected;   // place and message
};

// The fixture already derives from ::testing::Test, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class PhysicsBadShapeTest : public PhysicsDataTest, public ::testing::WithParamInterface<BadShapeCase> {};

// A valid object "A" comes first, so the expected paths must say /objects/1 and prove that the
// index is really counted.
TEST_P(PhysicsBadShapeTest, FailsTheLoadNamingTheFileAndTheField) {
  const std::string file = assets.Write("scenes/Scene.json", std::string(R"({"objects": [{"name": "A"}, {"name": "X", "components": [)") +
                                                                 GetParam().component + "]}]}");
  try {
    Load();
    FAIL() << "loaded";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), file + ": " + GetParam().expected);
  }
  // A failed load must leave no collider behind in the physics world.
  EXPECT_EQ(physics().colliderCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBadShapeTest,
    ::testing::Values(
        BadShapeCase{"CapsuleAxis3", R"({"type": "CapsuleCollider", "fields": {"direction": 3}})",
                     "/objects/1/components/0/fields/direction: a capsule direction is 0 (X), 1 (Y) or 2 (Z), found 3"},
        BadShapeCase{"CapsuleAxisNegative", R"({"type": "CapsuleCollider", "fields": {"direction": -1}})",
                     "/objects/1/components/0/fields/direction: a capsule direction is 0 (X), 1 (Y) or 2 (Z), found -1"},
        BadShapeCase{"NegativeSphereRadius", R"({"type": "SphereCollider", "fields": {"radius": -0.5}})",
                     "/objects/1/components/0/fields/radius: must not be negative, found -0.5"},
        BadShapeCase{"NegativeCapsuleHeight", R"({"type": "CapsuleCollider", "fields": {"height": -2}})",
                     "/objects/1/components/0/fields/height: must not be negative, found -2"},
        BadShapeCase{"NegativeBoxSize", R"({"type": "BoxCollider", "fields": {"size": [1, -1, 1]}})",
                     "/objects/1/components/0/fields/size: no component may be negative, found [1,-1,1]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsDataTest, ProjectLayerCollisionPairsStopContacts) {
  // project.json: Impact (8) and Default (0) do not collide.
  EXPECT_FALSE(physics().layerCollisions().Collide(0, 8));
  EXPECT_TRUE(physics().layerCollisions().Collide(0, 9));
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, 8);
  Rigidbody* ball = Ball("Ball", {0, 1, 0});
  // 50 steps of 0.02 s are one second, a free fall of about 4.9 m from y = 1. A floor that
  // collided would hold the ball at y = 0.5.
  world.Step(50);
  EXPECT_LT(ball->position().y, -1);
}

struct BadPairCase {
  const char* name;
  const char* section;
  const char* expected;
};

class PhysicsBadPairTest : public ::testing::TestWithParam<BadPairCase> {};

TEST_P(PhysicsBadPairTest, NamesProjectJsonAndTheEntry) {
  TempAssets assets;
  assets.WriteProject({"Scene"}, std::string(R"(, "layerCollisions": )") + GetParam().section);
  // Loading stays outside the try block: the settings accept the bad section, and only building
  // the matrix may reject it.
  const ProjectSettings project = ProjectSettings::Load(assets.dir);
  try {
    LayerCollisionMatrix::FromProject(project);
    FAIL() << "accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), project.file + ": " + GetParam().expected);
  }
  // A world pointed at that project fails its first frame with the same error.
  SceneTestContext world;
  world.UseAssets(assets.dir);
  EXPECT_THROW(world.Step(), DataError);
}

// Each path stops at the deepest value at fault: /1/1 is the second entry of the second pair, /0 a
// whole pair, and no index means the section itself. Index 32 is the first one past the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBadPairTest,
    ::testing::Values(BadPairCase{"UnknownName", R"([["Default", "Impact"], ["Impact", "Wals"]])",
                                  "/layerCollisions/1/1: unknown layer \"Wals\""},
                      BadPairCase{"IndexOutOfRange", R"([[0, 32]])", "/layerCollisions/0/1: a layer index is a number from 0 to 31"},
                      BadPairCase{"NotAPair", R"([["Default"]])", "/layerCollisions/0: expected a pair of layers [a, b], found [\"Default\"]"},
                      BadPairCase{"NotAList", R"({"Default": "Impact"})",
                                  "/layerCollisions: expected a list of layer pairs that do not collide, found an object"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
