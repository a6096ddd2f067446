// Data that used to crash, hang or slip through the loader: template cycles, deep nesting,
// numbers beyond range, duplicate keys, files that are not regular files, paths that leave the
// assets folder, ambiguous references and values out of a field's range. Each fails with one
// message naming the file and the place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/app/InputScript.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/ProjectSettings.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/LoadError.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape::test {
namespace {

namespace fs = std::filesystem;

// Puts broken scenes, templates, project files and input scripts into temporary folders and checks
// the error text, in many cases the whole of it, so that file, place and wording are pinned
// together. Scene tests go through the fixture: LoadError writes the file of scene 0, loads it in
// a world set to that folder and hands back the text of the DataError. Several tests also load a
// good neighbour of the bad case, so a check that refuses too much fails as well. The layer key
// test calls ProjectSettings::Load on folders of its own, and the last test runs the built runner
// through the shell.
class BadDataTest : public ::testing::Test {
protected:
  // The project lists one scene, which gets build index 0, and it is written before the world is
  // pointed at the folder. LoadErrorNow looks up that index.
  void SetUp() override {
    assets.WriteProject({"Scene"});
    world.UseAssets(assets.dir);
  }
  // The error of loading scene 0 with `text` as its file, "" when it loads.
  std::string LoadError(const std::string& text) {
    // The same path is overwritten on each call, so one test can try several scenes in a row.
    // Templates written earlier stay in the folder.
    assets.Write("scenes/Scene.json", text);
    return LoadErrorNow();
  }
  // Loads the scene file as it lies on disk. The test that puts a pipe, a link or a folder in its
  // place calls this directly, because LoadError would first write to that path. Only DataError is
  // turned into text; another exception leaves the helper and fails the test.
  std::string LoadErrorNow() {
    try {
      // LoadSceneNow throws within the call, so the error can be caught here. The result of
      // FindBuildScene is dereferenced, so index 0 must stay in the project that SetUp writes.
      world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  // Expected messages start with the full path of the file at fault, which this and File build
  // from the temporary folder.
  std::string Scene() const { return assets.dir + "/scenes/Scene.json"; }
  std::string File(const std::string& relative) const { return assets.dir + "/" + relative; }

  // Declared before the world, so it is built first and destroyed after it: the world does not
  // outlive the folder object it was set up with.
  TempAssets assets;
  SceneTestContext world;
};

// ---- Crashes -------------------------------------------------------------------------------

TEST_F(BadDataTest, ATemplateThatContainsItselfIsRefusedWithTheChain) {
  // Self.json closes the loop by itself. A.json and B.json need each other, and B's link sits one
  // level down under "Deep", so the check has to follow nested children as well.
  assets.Write("templates/Self.json", R"({"name": "S", "children": [{"template": "templates/Self.json"}]})");
  assets.Write("templates/A.json", R"({"name": "A", "children": [{"template": "templates/B.json"}]})");
  assets.Write("templates/B.json", R"({"name": "B", "children": [{"name": "Deep", "children": [{"template": "templates/A.json"}]}]})");
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "templates/Self.json"}]})"),
            File("templates/Self.json") + ": /children/0/template: template \"templates/Self.json\" contains itself: "
                                          "templates/Self.json -> templates/Self.json");
  // The place is the entry in A.json that names B.json, and the chain starts and ends with B.json,
  // the template that comes up twice.
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "templates/A.json"}]})"),
            File("templates/A.json") + ": /children/0/template: template \"templates/B.json\" contains itself: "
                                       "templates/B.json -> templates/A.json -> templates/B.json");
  // A template that names itself in a field (a spawner of copies of itself) is no cycle.
  assets.Write("templates/Spawner.json",
               R"({"name": "Sp", "components": [{"type": "ParticleSystem"}], "children": [{"template": "templates/Leaf.json"}]})");
  assets.Write("templates/Leaf.json", R"({"name": "Leaf"})");
  // Two entries use the same template side by side, and each brings in Leaf.json. Reuse without a
  // loop must load, so a check that merely remembers every template seen so far would fail here.
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "templates/Spawner.json"}, {"template": "templates/Spawner.json", "name": "Two"}]})"), "");
}

// Wraps the leaf in `levels` objects, each holding the next one as its only child, so the result
// is levels + 1 objects deep. Nested(2) gives N, N, L. As JSON each wrapper adds two levels, an
// object and a list.
std::string Nested(int levels, const std::string& leaf = "{\"name\": \"L\"}") {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "N", "children": [)";
  s += leaf;
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// Two limits are at work: 256 nested scene objects, counted by the builder, and 600 nested JSON
// lists and objects, counted by the reader. The inputs are sized so that each limit is met on its
// own.
TEST_F(BadDataTest, DeepNestingIsRefusedAtItsPlace) {
  // 256 levels of children load; one more is refused at the entry that goes too deep.
  EXPECT_EQ(LoadError("{\"objects\": [" + Nested(255) + "]}"), "");
  // Nested(256) is 257 objects deep. The first lies at /objects/0 and the leaf 256 steps of
  // /children/0 below it, so the leaf is the entry refused.
  std::string where = "/objects/0";
  for (int i = 0; i < 256; ++i) where += "/children/0";
  EXPECT_EQ(LoadError("{\"objects\": [" + Nested(256) + "]}"), Scene() + ": " + where + ": objects nest deeper than 256 levels of children");
  // 280 wrappers and the leaf come to 2 * 280 + 1 = 561 JSON levels, under the reader's 600, so it
  // is the object limit that stops this template. The error names the template's file, not the
  // scene's.
  assets.Write("templates/Deep.json", Nested(280));
  EXPECT_NE(LoadError(R"({"objects": [{"template": "templates/Deep.json"}]})").find("Deep.json: /children/0/"), std::string::npos);
  // 20,000 levels never reach the builder: the reader names the line and column.
  EXPECT_EQ(LoadError("{\"objects\": [\n" + Nested(20000) + "]}"),
            Scene() + ": line 2, column " + std::to_string(1 + 27 * 299) + ": lists and objects nest deeper than 600 levels");
}

// Syntax and number errors are placed by line and column, since no finished tree exists yet; a
// repeated key is placed by JSON pointer. The same wording is expected from scenes, project files
// and input scripts.
TEST_F(BadDataTest, EveryJsonFailureNamesTheFileAndPlace) {
  EXPECT_EQ(LoadError("{\"objects\": [{\"name\": \"X\",\n \"position\": [1e400, 0, 0]}]}"),
            Scene() + ": line 2, column 19: malformed JSON: number overflow parsing '1e400'");
  EXPECT_EQ(LoadError(R"({"objects": [{"name": "X", "components": [{"type": "Light", "type": "Light"}]}]})"),
            Scene() + ": /objects/0/components/0/type: key \"type\" appears twice in one object");
  EXPECT_EQ(LoadError(R"({"objects": [], "objects": []})"), Scene() + ": /objects: key \"objects\" appears twice in one object");

  // A second folder keeps the broken project.json away from the one the fixture's world uses.
  TempAssets other;
  const std::string project = other.Write("project.json", "{\"scenes\": [{\"index\": 1e400}]}");
  try {
    ProjectSettings::Load(other.dir);
    // Reached only if no error was thrown. Without it a load that succeeds would pass the test
    // silently.
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), project + ": line 1, column 27: malformed JSON: number overflow parsing '1e400'");
  }
  const std::string input = other.Write("input.json", "{\"events\": [{\"frame\": -1e999}]}");
  try {
    InputScript::Load(input);
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), input + ": line 1, column 28: malformed JSON: number overflow parsing '-1e999'");
  }
}

// ---- Hangs ---------------------------------------------------------------------------------

TEST_F(BadDataTest, OnlyRegularFilesAreRead) {
  // mkfifo does not create missing parent folders, so the folder has to be there first.
  fs::create_directories(File("scenes"));
  // Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
  // here. The loader has to look at the kind of file before it opens it, or the test would hang.
  ASSERT_EQ(mkfifo(Scene().c_str(), 0600), 0);
  EXPECT_EQ(LoadErrorNow(), Scene() + ": /: is not a regular file");
  fs::remove(Scene());
  // The link has an ordinary name, but its target gives zeros without end. The check must
  // therefore follow the link and judge the target.
  fs::create_symlink("/dev/zero", Scene());
  EXPECT_EQ(LoadErrorNow(), Scene() + ": /: is not a regular file");
  // Removes the link itself, not what it points to, and frees the name for the folder made next.
  fs::remove(Scene());
  fs::create_directories(Scene());
  EXPECT_EQ(LoadErrorNow(), Scene() + ": /: is a directory, not a file");
  fs::remove(Scene());
  fs::create_directories(File("templates/Dir.json"));
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "templates/Dir.json"}]})"),
            File("templates/Dir.json") + ": /: is a directory, not a file");
}

// Counts that drive loops or sizes are bounded on both ways in: the loader refuses a number
// outside the field's range, while Emit, called from code, cuts the count down.
TEST_F(BadDataTest, CountsFromDataAndCodeStayWithinTheirRanges) {
  const std::string burst = LoadErrorOfComponents(assets, world, R"({"type": "ParticleSystem", "fields": {"burstCount": 2000000000}})");
  EXPECT_EQ(burst, Scene() + ": /objects/0/components/0/fields/burstCount: must lie between 0 and 100000, found 2000000000");
  const std::string segments = LoadErrorOfComponents(assets, world, R"({"type": "MeshFilter", "fields": {"segments": 2147483647}})");
  EXPECT_EQ(segments, Scene() + ": /objects/0/components/0/fields/segments: must lie between 3 and 256, found 2147483647");
  // Emit from code stops at maxParticles instead of looping through the whole count.
  auto* ps = world.SpawnWith<ParticleSystem>();
  ps->maxParticles = 50;
  ps->Emit(2000000000);
  EXPECT_EQ(ps->particleCount(), 50);
  // A negative count adds nothing and removes nothing, so the 50 live particles stay.
  ps->Emit(-5);
  EXPECT_EQ(ps->particleCount(), 50);
}

// ---- Values that slipped through -----------------------------------------------------------

struct RangeCase {
  const char* component;  // one component entry
  const char* expected;   // after "<file>: /objects/0/components/0/fields/"
};

// Each row breaks one field, and its text holds the rule and the value found.
// LoadErrorOfComponents takes the component entries as JSON text, and the place in the message
// shows that the first becomes component 0 of object 0.
TEST_F(BadDataTest, FieldValuesOutOfRangeAreRefused) {
  // The rows cover separate ways to go wrong. 1e308 fits a double but not a float, while 1e30 fits
  // a float and fails the field's own limit. 4294967296 is 2^32, one more than a 32-bit mask can
  // hold, and 18446744073709551615 is 2^64 - 1, which would turn into -1 if read as a signed
  // 64-bit number.
  const RangeCase cases[] = {
      {R"({"type": "Light", "fields": {"lightType": 99}})", "lightType: expected a whole number from 0 to 2, found 99"},
      {R"({"type": "Light", "fields": {"shadows": -1}})", "shadows: expected a whole number from 0 to 2, found -1"},
      {R"({"type": "Light", "fields": {"intensity": 1e308}})", "intensity: number out of range, found 1e+308"},
      {R"({"type": "Light", "fields": {"color": [1, -1e300, 0]}})", "color/1: number out of range, found -1e+300"},
      {R"({"type": "AudioSource", "fields": {"volume": -1}})", "volume: must lie between 0 and 1, found -1"},
      {R"({"type": "AudioSource", "fields": {"pitch": 10}})", "pitch: must lie between -3 and 3, found 10"},
      {R"({"type": "Rigidbody", "fields": {"mass": -1}})", "mass: must be above 0, found -1"},
      {R"({"type": "Rigidbody", "fields": {"mass": 0}})", "mass: must be above 0, found 0"},
      {R"({"type": "Rigidbody", "fields": {"drag": -0.5}})", "drag: must not be negative, found -0.5"},
      {R"({"type": "Camera", "fields": {"fieldOfView": 0}})", "fieldOfView: must lie between 1 and 179, found 0"},
      {R"({"type": "Camera", "fields": {"clearFlags": 0}})", "clearFlags: expected a whole number from 1 to 4, found 0"},
      {R"({"type": "Camera", "fields": {"cullingMask": 4294967296}})", "cullingMask: layer mask out of range, found 4294967296"},
      {R"({"type": "Camera", "fields": {"cullingMask": 18446744073709551615}})",
       "cullingMask: layer mask out of range, found 18446744073709551615"},
      {R"({"type": "ParticleSystem", "fields": {"rateOverTime": 1e30}})", "rateOverTime: must lie between 0 and 100000, found 1e+30"},
      {R"({"type": "ParticleSystem", "fields": {"shape": 2}})", "shape: expected a whole number from 0 to 1, found 2"},
      {R"({"type": "CanvasGroup", "fields": {"alpha": 2}})", "alpha: must lie between 0 and 1, found 2"},
      {R"({"type": "Image", "fields": {"type": 7}})", "type: must lie between 0 and 3, found 7"},
      {R"({"type": "Image", "fields": {"sprite": "stra"}})",
       "sprite: unknown sprite \"stra\" (expected star, circle, knob, rounded, \"\" for a plain rectangle, or a .png or "
       ".jpg file)"},
      {R"({"type": "Text", "fields": {"fontSize": 0}})", "fontSize: must lie between 1 and 1000, found 0"},
  };
  // After the bad rows one scene takes values at the edges: volume 0, pitch -3, image type 3, the
  // full mask 4294967295, and 3.4e38, just under the largest float. It also writes the sprite as
  // "Star", although the message lists "star".
  for (const RangeCase& c : cases) {
    EXPECT_EQ(LoadErrorOfComponents(assets, world, c.component), Scene() + ": /objects/0/components/0/fields/" + c.expected)
        << c.component;
  }
  // Values inside the ranges, at their edges, still load.
  EXPECT_EQ(LoadErrorOfComponents(assets, world, R"({"type": "AudioSource", "fields": {"volume": 0, "pitch": -3}},
      {"type": "Image", "fields": {"sprite": "Star", "type": 3}}, {"type": "Camera", "fields": {"cullingMask": 4294967295}},
      {"type": "Light", "fields": {"intensity": 3.4e38}})"),
            "");
}

// Number parsers such as strtol skip leading blanks and take signs and leading zeros, so "09" or "
// 9" would quietly mean layer 9. The key has to be the plain form of the number.
TEST(ProjectLayerKeysTest, OnlyPlainNumbersNameALayer) {
  for (const char* key : {"09", "+9", " 9", "9 ", "0x9", "-0", ""}) {
    TempAssets assets;
    // The key is pasted into the JSON as it stands. None of the keys needs escaping, so the file
    // is well formed and only the layer rule can fail.
    const std::string file = assets.Write(
        "project.json", std::string(R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}], "layers": {")") + key + R"(": "X"}})");
    try {
      ProjectSettings::Load(assets.dir);
      ADD_FAILURE() << key;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), file + ": /layers/" + key +
                                           ": a layer index is a number from 0 to 31");
    }
  }
  // The good case takes both ends of the range, 0 and 31, and one layer between them.
  TempAssets assets;
  assets.Write("project.json", R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}], "layers": {"0": "Zero", "9": "Nine", "31": "Last"}})");
  ProjectSettings p = ProjectSettings::Load(assets.dir);
  EXPECT_EQ(p.NameToLayer("Nine"), 9);
  EXPECT_EQ(p.NameToLayer("Last"), 31);
  EXPECT_EQ(p.NameToLayer("Zero"), 0);
}

// A reference is a path of names, so two siblings with one name leave its target open. The error
// arises only when such a path is used, and it is placed at the reference rather than at the
// siblings.
TEST_F(BadDataTest, AReferenceToAPathTwoSiblingsShareIsRefused) {
  EXPECT_EQ(LoadError(R"({"objects": [{"name": "Twin"}, {"name": "Twin"},
      {"name": "C", "components": [{"type": "AudioSource"}, {"type": "Button", "fields": {"onClick": [
        {"target": "/Twin", "component": "AudioSource", "method": "Play"}]}}]}]})"),
            Scene() + ": /objects/2/components/1/fields/onClick/0/target: object path \"/Twin\" is ambiguous: more than one "
                      "object has it (give the siblings different names)");
  // Two roots named P both have a child K, so /P/K fits two objects, but only the first has Only.
  // The fragment adds two entries to the list, which makes the object with the button /objects/2.
  const char* twoK = R"({"name": "P", "children": [{"name": "K", "components": [{"type": "AudioSource"}]}, {"name": "Only", "components": [{"type": "AudioSource"}]}]},
      {"name": "P", "children": [{"name": "K", "components": [{"type": "AudioSource"}]}]})";
  EXPECT_EQ(LoadError(std::string(R"({"objects": [)") + twoK + R"(, {"name": "B", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/P/K", "component": "AudioSource", "method": "Play"}]}}]}]})"),
            Scene() + ": /objects/2/components/0/fields/onClick/0/target: object path \"/P/K\" is ambiguous: more than one object "
                      "has it (give the siblings different names)");
  // A path below same-named siblings that only one of them continues is no clash.
  EXPECT_EQ(LoadError(std::string(R"({"objects": [)") + twoK + R"(, {"name": "B", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/P/Only", "component": "AudioSource", "method": "Stop"}]}}]}]})"), "");
  // Same-named siblings nobody refers to still load.
  EXPECT_EQ(LoadError(R"({"objects": [{"name": "Twin"}, {"name": "Twin"}]})"), "");
}

// ---- Paths ---------------------------------------------------------------------------------

TEST_F(BadDataTest, AssetPathsAreCheckedOnTheResolvedPath) {
  // The path through the link contains no ".." and looks harmless as text. Only resolving the link
  // shows that it ends in another folder.
  TempAssets outside;
  outside.Write("Evil.json", R"({"name": "Evil"})");
  fs::create_directories(File("templates"));
  fs::create_symlink(outside.dir, File("templates/out"));
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "templates/out/Evil.json"}]})"),
            Scene() + ": /objects/0/template: asset path \"templates/out/Evil.json\" must be relative and inside the assets folder");
  // A name that merely starts with two dots is an ordinary name inside the folder.
  assets.Write("..x/T.json", R"({"name": "T"})");
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "..x/T.json"}]})"), "");
  // Loading without an error is not enough: the object from the oddly named folder must really be
  // in the scene.
  EXPECT_NE(world.engine.FindObject("/T"), nullptr);
  EXPECT_EQ(LoadError(R"({"objects": [{"template": "templates/../../x.json"}]})"),
            Scene() + ": /objects/0/template: asset path \"templates/../../x.json\" must be relative and inside the assets folder");
}

// Runs the real program, because the exit code and the printed message are what is tested. The
// target of the dump already exists as a folder, so it cannot be written as a file.
TEST(RunnerDumpTest, ADumpToADirectoryFailsAndLeavesNothingBehind) {
  TempAssets dir;
  const std::string target = dir.dir + "/out";
  fs::create_directories(target);
  const std::string cmd = std::string(CAPE_RUNNER_PATH) + " --headless --frames 1 --save-dir " + dir.dir + "/save --dump " + target +
                          " > " + dir.dir + "/log.txt 2>&1";
  const int status = std::system(cmd.c_str());
  // WEXITSTATUS means something only after a normal exit, so a runner ended by a signal has to
  // stop the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // A temporary file beside the target must not remain after the failure.
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  // Output and errors both went to this log, so the message is found whichever stream it was
  // printed to.
  std::ifstream log(dir.dir + "/log.txt");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("cannot write " + target + ": it is a directory"), std::string::npos) << text;
}

}  // namespace
}  // namespace cape::test
