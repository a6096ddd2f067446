// The locomotion input and the orbit camera as scene data: the dump shows every field of their
// data models, and bad values fail the load naming the file and the field.
#include <set>

#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Dump.h"
#include "player/PlayerCamera.h"
#include "player/ThirdPersonUserControl.h"
#include "tests/support/LoadError.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape::test {
namespace {

// Loads small JSON scenes from a temporary asset folder and checks what comes out: the dumped
// component fields, or the text of the load error. SetUp writes the project, with one scene at
// build index 0 and two named layers, and then points the world at the folder. A test writes that
// scene's file before calling Load. The parameterized fixture reuses this setup, hands one faulty
// component per case to a helper and compares the complete error message.
class PlayerDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    assets.Write("project.json", R"({"scenes": [{"index": 0, "name": "Scene", "file": "scenes/Scene.json"}],
      "tags": [], "layers": {"8": "Impact", "10": "Walls"}})");
    world.UseAssets(assets.dir);
  }
  // The lookup result is dereferenced unchecked, so index 0 must stay listed in the project
  // written by SetUp.
  Scene* Load() { return world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0)); }

  // Declared before the world, so it is constructed first and destroyed last: the engine goes away
  // before the folder object it was pointed at.
  TempAssets assets;
  SceneTestContext world{0.02f};
};

// Takes the top-level names only. As a set, the comparison ignores their order but fails on a
// missing name as well as on an extra one.
std::set<std::string> Keys(const Json& fields) {
  std::set<std::string> out;
  for (auto it = fields.begin(); it != fields.end(); ++it) out.insert(it.key());
  return out;
}

// Because whole key sets are compared, adding or renaming a field in either component fails here
// until the list is updated. The scene sets eleven camera fields; the dump must also show the
// state fields that data can't set.
TEST_F(PlayerDataTest, TheDumpShowsEveryFieldOfBothDataModels) {
  assets.Write("scenes/Scene.json", R"({"objects": [
    {"name": "Player", "tag": "Player", "components": [{"type": "ThirdPersonUserControl"}]},
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "PlayerCamera", "fields": {
      "target": "/Player", "lineOfSightMask": ["Walls", "Impact"], "smoothTime": 0.3, "smoothRotate": 0.2,
      "xSpeed": 100, "ySpeed": 120, "yMinLimit": -30, "yMaxLimit": 70, "cameraDistance": 4,
      "targetOffset": [0.5, 1, 0], "visibleMouseCursor": false}}]}]})");
  Load();
  const ProjectSettings& project = AssetDatabase::Current().project();
  const Json control = DumpObject(*world.engine.FindObject("/Player"), project)["components"][0]["fields"];
  EXPECT_EQ(Keys(control), (std::set<std::string>{"m_Character", "m_Cam", "m_CamForward", "m_Move", "m_Jump",
                                                   "isSprinting", "animator", "h", "v"}));
  const Json cam = DumpObject(*world.engine.FindObject("/Camera"), project)["components"][0]["fields"];
  EXPECT_EQ(Keys(cam),
            (std::set<std::string>{"target", "lineOfSightMask", "smoothTime", "smoothRotate", "xSpeed", "ySpeed",
                                   "yMinLimit", "yMaxLimit", "cameraDistance", "targetOffset", "visibleMouseCursor",
                                   "x", "y", "xSmooth", "ySmooth", "xSmooth2", "ySmooth2", "distance", "xVelocity",
                                   "yVelocity", "xSmooth2Velocity", "ySmooth2Velocity", "distanceVelocity",
                                   "posVelocity", "targetPos", "rotation", "sightClear", "sightVelocity", "liftClear", "liftVelocity", "insideCollider"}));
  EXPECT_EQ(cam["target"], "/Player");
  // Layer names become bits by their project numbers: Impact is 8 and Walls is 10, so the mask is
  // 256 + 1024 = 1280, whatever the order in the list.
  EXPECT_EQ(cam["lineOfSightMask"], (1 << 8) | (1 << 10));
  EXPECT_EQ(cam["targetOffset"], Json::parse("[0.5, 1.0, 0.0]"));
  EXPECT_EQ(cam["yMaxLimit"], 70.0);
  // Separate from cameraDistance, which the scene sets to 4: loading alone doesn't copy that value
  // into the state.
  EXPECT_EQ(cam["distance"], 10.0) << "the starting distance before the first step";
  EXPECT_EQ(cam["visibleMouseCursor"], false);
}

struct BadCase {
  const char* name;
  const char* component;
  const char* expected;
};

class PlayerBadDataTest : public PlayerDataTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PlayerBadDataTest, FailsTheLoadNamingTheFileAndTheField) {
  std::string file;
  const std::string error = LoadErrorOfComponents(assets, world, GetParam().component, &file);
  // Equality on the full text, so the file, the path to the field and the wording must all match.
  EXPECT_EQ(error, file + ": " + GetParam().expected);
}

// The mask case points at the list element, hence the trailing /0. The last two cases give values
// of a plausible type and still fail, because the fields are state.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerBadDataTest,
    ::testing::Values(
        BadCase{"TargetNowhere", R"({"type": "PlayerCamera", "fields": {"target": "/Nobody"}})",
                "/objects/0/components/0/fields/target: no object at path \"/Nobody\""},
        BadCase{"SmoothTimeText", R"({"type": "PlayerCamera", "fields": {"smoothTime": "slow"}})",
                "/objects/0/components/0/fields/smoothTime: expected a number, found the string \"slow\""},
        BadCase{"OffsetTooShort", R"({"type": "PlayerCamera", "fields": {"targetOffset": [1, 2]}})",
                "/objects/0/components/0/fields/targetOffset: expected a list of 3 numbers, found a list"},
        BadCase{"UnknownMaskLayer", R"({"type": "PlayerCamera", "fields": {"lineOfSightMask": ["Glass"]}})",
                "/objects/0/components/0/fields/lineOfSightMask/0: unknown layer \"Glass\""},
        BadCase{"CameraStateFromData", R"({"type": "PlayerCamera", "fields": {"distance": 3}})",
                "/objects/0/components/0/fields/distance: field \"distance\" of PlayerCamera is state, not set from data"},
        BadCase{"LatchFromData", R"({"type": "ThirdPersonUserControl", "fields": {"m_Jump": true}})",
                "/objects/0/components/0/fields/m_Jump: field \"m_Jump\" of ThirdPersonUserControl is state, not set "
                "from data"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
