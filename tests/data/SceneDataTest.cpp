// Scene data: fields, references, callback lists, templates, bad data, and scene loading.
#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/data/CallbackList.h"
#include "platform/data/Dump.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape {
namespace {

// Loads small scenes through the real loader and checks what comes out: field values, references,
// callback lists, template copies, error texts, and how a new scene replaces the old one. Holder
// is the test component with one field for each kind of data under test, and this counter, raised
// in its Awake, shows how many components woke. The fixture writes a project of four scenes, and
// tests overwrite a scene file before loading it by index. The bad scenes run as one parameterized
// test that first loads a good scene and then checks that the failed load left it alone. The last
// test loads broken project files without a world.
int gAwakes = 0;

// Everything the scene texts refer to by name comes from the registration below: fields, state and
// operations. Renaming an entry there breaks the JSON in this file, while renaming a C++ member
// does not.
class Holder : public Component {
  CAPE_COMPONENT(Holder)
public:
  int count = 0;
  float speed = 1;
  bool flag = false;
  std::string text;
  Vec3 offset{0};
  Color tint;
  LayerMask mask;
  Ref<GameObject> target;
  Ref<Holder> other;
  Ref<Transform> anchor;
  // An entry may be null in the data; it stays in the list as an empty reference instead of being
  // dropped.
  std::vector<Ref<GameObject>> list;
  // Calls read from data, each with a target path, a component type, an operation name and its
  // arguments. Invoke runs them in turn.
  CallbackList onHit;
  TemplateRef prefab;

  // Raised only by the operations, so a test can tell from it whether, and with which arguments, a
  // call arrived.
  int hits = 0;
  std::string lastText;
  // Also runs for a disabled component if its object is active, but not for objects of a scene
  // that failed to load; the tests count on both.
  void Awake() override { ++gAwakes; }
  // Adds n instead of 1, so the total also proves that the number from the data was passed on.
  void Hit(int n, std::string s) {
    hits += n;
    lastText = s;
  }
  void Ping() { ++hits; }
  // Takes an object pointer, so the argument in the data is a path such as "/A" that has to be
  // resolved to an object.
  void Aim(GameObject* g) { target = g; }

private:
  // Private and registered as state: the dump shows it, yet setting it from scene data is an
  // error.
  int secret_ = 7;
};
// Three kinds of entry: a field can be set from data and is dumped, state is only dumped, and an
// operation can be called by name from callback lists and Invoke. SetEnabled is not listed here,
// though scene data can call it on a Holder.
CAPE_REGISTER(Holder) {
  b.field("count", &Holder::count);
  b.field("speed", &Holder::speed);
  b.field("flag", &Holder::flag);
  b.field("text", &Holder::text);
  b.field("offset", &Holder::offset);
  b.field("tint", &Holder::tint);
  b.field("mask", &Holder::mask);
  b.field("target", &Holder::target);
  b.field("other", &Holder::other);
  b.field("anchor", &Holder::anchor);
  b.field("list", &Holder::list);
  b.field("onHit", &Holder::onHit);
  b.field("prefab", &Holder::prefab);
  b.state("hits", &Holder::hits);
  b.state("secret", &Holder::secret_);
  b.op("Hit", &Holder::Hit);
  b.op("Ping", &Holder::Ping);
  b.op("Aim", &Holder::Aim);
}

// A refers to B and C, which come later in the text, so references can be resolved only once all
// objects exist. B's Holder is disabled and C is inactive, to show that neither state hides an
// object from a reference.
const char* kGoodScene = R"({"objects": [
  {"name": "A", "tag": "Vehicle", "layer": "Impact", "position": [1, 2, 3], "euler": [0, 90, 0],
   "components": [{"type": "Holder", "fields": {
     "count": 3, "speed": 2.5, "flag": true, "text": "hi", "offset": [1, 0, -1], "tint": [1, 0.5, 0],
     "mask": ["Default", "Impact"], "target": "/B/C", "other": "/B", "anchor": "/B/C", "list": ["/B", null],
     "onHit": [{"target": "/B", "component": "Holder", "method": "Hit", "args": [2, "bang"]},
               {"target": "/B", "component": "Holder", "method": "Aim", "args": ["/A"]}]}}]},
  {"name": "B", "active": true, "components": [{"type": "Holder", "enabled": false}],
   "children": [{"name": "C", "active": false}]}
]})";

class SceneDataTest : public ::testing::Test {
protected:
  // The counter is global and outlives a test, so it is reset here. The order of the names gives
  // the build indices: Good 0, Bad 1, Big 2, Other 3. Bad and Big are filled in by the tests that
  // need them.
  void SetUp() override {
    gAwakes = 0;
    assets.WriteProject({"Good", "Bad", "Big", "Other"});
    assets.Write("scenes/Good.json", kGoodScene);
    assets.Write("scenes/Other.json", R"({"objects": [{"name": "Other"}]})");
    world.UseAssets(assets.dir);
  }
  // Loads at once and lets a DataError through to the caller, unlike LoadScene, which waits for
  // the next frame.
  Scene* Load(int index) { return world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(index)); }

  test::TempAssets assets;
  test::SceneTestContext world;
};

TEST_F(SceneDataTest, FieldsReferencesAndCallbacksLoadAndDump) {
  Load(0);
  GameObject* a = world.engine.FindObject("/A");
  GameObject* bObj = world.engine.FindObject("/B");
  GameObject* c = world.engine.FindObject("/B/C");
  // The pointers are used directly from here on, so a missing object has to end the test instead
  // of crashing it.
  ASSERT_TRUE(a && bObj && c);
  auto* h = a->GetComponent<Holder>();
  auto* hb = bObj->GetComponent<Holder>();
  EXPECT_EQ(a->tag, "Vehicle");
  EXPECT_EQ(a->layer, 8);
  // A yaw of 90 degrees turns forward from +Z to +X, which also shows that the angles in the data
  // are degrees.
  EXPECT_NEAR(a->transform().forward().x, 1, 1e-5);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  // The data gives three numbers, 1, 0.5 and 0; the missing alpha becomes 1.
  EXPECT_EQ(h->tint, (Color{1, 0.5f, 0, 1}));
  // Default is layer 0 and Impact layer 8, so the mask is 1 + 256 = 257.
  EXPECT_EQ(h->mask.value, 1 | (1 << 8));
  EXPECT_EQ(h->target.get(), c);  // a reference to an inactive object still resolves
  EXPECT_EQ(h->other.get(), hb);
  // A reference to a Transform is written as the path of its object, just like one to the object
  // itself.
  EXPECT_EQ(h->anchor.get(), &c->transform());
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[0].get(), bObj);
  EXPECT_FALSE(h->list[1]);
  EXPECT_FALSE(hb->enabled());
  EXPECT_FALSE(c->activeInHierarchy());
  // Awake reaches the components of active objects, disabled ones included.
  EXPECT_EQ(gAwakes, 2);

  // Each run calls Hit with 2 and then Aim with "/A", so two runs give 2 * 2 = 4 hits. B's Holder
  // is disabled, which does not stop the calls.
  h->onHit.Invoke();
  h->onHit.Invoke();
  EXPECT_EQ(hb->hits, 4);
  // A registered operation by name after a delay of scaled time.
  hb->Invoke("Ping", 0.03f);
  world.Step();
  EXPECT_EQ(hb->hits, 4);
  world.Step();
  EXPECT_EQ(hb->hits, 5);
  EXPECT_EQ(hb->lastText, "bang");
  EXPECT_EQ(hb->target.get(), a);

  // The project is passed in so that the layer number 8 can be written by its name, Impact.
  Json dump = DumpObject(*a, AssetDatabase::Current().project());
  EXPECT_EQ(dump["path"], "/A");
  EXPECT_EQ(dump["layer"], "Impact");
  const Json& fields = dump["components"][0]["fields"];
  EXPECT_EQ(fields["target"], "/B/C");
  // The field refers to a component, but the dump writes the path of the object it sits on, the
  // same form the scene data uses.
  EXPECT_EQ(fields["other"], "/B");
  EXPECT_EQ(fields["secret"], 7);
  EXPECT_EQ(fields["onHit"][0]["method"], "Hit");
  EXPECT_EQ(fields["onHit"][1]["args"][0], "/A");
  EXPECT_TRUE(fields["prefab"].is_null());
  EXPECT_EQ(fields["tint"], Json::parse("[1.0, 0.5, 0.0, 1.0]"));
}

// Another test file has a BadCase in the same outer namespace. The unnamed namespace keeps the two
// types apart, so this struct must stay inside it.
struct BadCase {
  const char* name;
  const char* scene;
  const char* expected;  // JSON pointer (or line) and message as shown
};

// The lamp starts disabled and the fan enabled, so each call has to change something; a call that
// did nothing would be noticed in either direction.
TEST_F(SceneDataTest, EveryComponentTakesSetEnabledFromData) {
  assets.Write("scenes/Other.json", R"({"objects": [
    {"name": "Switch", "components": [{"type": "Holder", "fields": {"onHit": [
      {"target": "/Lamp", "component": "Holder", "method": "SetEnabled", "args": [true]},
      {"target": "/Fan", "component": "Holder", "method": "SetEnabled", "args": [false]}]}}]},
    {"name": "Lamp", "components": [{"type": "Holder", "enabled": false}]},
    {"name": "Fan", "components": [{"type": "Holder"}]}]})");
  Load(3);
  auto* lamp = world.engine.FindObject("/Lamp")->GetComponent<Holder>();
  auto* fan = world.engine.FindObject("/Fan")->GetComponent<Holder>();
  world.engine.FindObject("/Switch")->GetComponent<Holder>()->onHit.Invoke();
  EXPECT_TRUE(lamp->enabled());
  EXPECT_FALSE(fan->enabled());
}

// Takes the files and the world from SceneDataTest and adds one BadCase per run, so each case
// starts with a fresh folder and world.
class BadSceneTest : public SceneDataTest, public ::testing::WithParamInterface<BadCase> {};

// The good scene goes in first, since only then can the test show that a failed load neither
// replaces it nor adds to it.
TEST_P(BadSceneTest, FailsWithFileAndPlaceAndLeavesNothingBehind) {
  Load(0);
  // Taken after the good load, so that a component left over from a half-built bad scene would
  // show as a difference.
  const std::size_t components = world.engine.liveComponentCount();
  const int awakes = gAwakes;
  const std::string file = assets.Write("scenes/Bad.json", GetParam().scene);
  try {
    Load(1);
    FAIL() << "loaded";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), file + ": " + GetParam().expected);
  }
  // The scene that was loaded before is untouched; nothing of the bad one woke or stayed.
  EXPECT_EQ(world.engine.scenes().activeScene()->name(), "Good");
  EXPECT_NE(world.engine.FindObject("/A"), nullptr);
  EXPECT_EQ(world.engine.liveComponentCount(), components);
  EXPECT_EQ(gAwakes, awakes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{"Malformed", "{\"objects\": [\n  {\"name\": \"X\",,}\n]}", "line 2, column 16: malformed JSON: syntax error while parsing object key - unexpected ','; expected string literal"},
        BadCase{"UnknownType", R"({"objects": [{"name": "X", "components": [{"type": "Hodler"}]}]})",
                "/objects/0/components/0/type: unknown component type \"Hodler\""},
        BadCase{"UnknownField", R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Holder", "fields": {"cuont": 1}}]}]}]})",
                "/objects/0/children/0/components/0/fields/cuont: unknown field \"cuont\" of Holder"},
        BadCase{"WrongType", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"count": 1.5}}]}]})",
                "/objects/0/components/0/fields/count: expected a whole number, found the number 1.5"},
        BadCase{"StateSetFromData", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"secret": 1}}]}]})",
                "/objects/0/components/0/fields/secret: field \"secret\" of Holder is state, not set from data"},
        BadCase{"DanglingReference", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"target": "/Nope"}}]}]})",
                "/objects/0/components/0/fields/target: no object at path \"/Nope\""},
        BadCase{"ReferenceMissingComponent", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"other": "/Y"}}]}, {"name": "Y"}]})",
                "/objects/0/components/0/fields/other: object \"/Y\" has no component of the referenced type"},
        BadCase{"CallbackTargetLacksComponent", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"onHit": [{"target": "/Y", "component": "Holder", "method": "Ping"}]}}]}, {"name": "Y"}]})",
                "/objects/0/components/0/fields/onHit/0/target: object \"/Y\" has no Holder component"},
        BadCase{"CallbackUnknownMethod", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"onHit": [{"target": "/X", "component": "Holder", "method": "Pong"}]}}]}]})",
                "/objects/0/components/0/fields/onHit/0/method: Holder has no operation \"Pong\""},
        BadCase{"CallbackWrongArgument", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"onHit": [{"target": "/X", "component": "Holder", "method": "Hit", "args": ["two", "s"]}]}}]}]})",
                "/objects/0/components/0/fields/onHit/0/args/0: expected a whole number, found the string \"two\""},
        BadCase{"SetEnabledWithoutAFlag", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"onHit": [{"target": "/X", "component": "Holder", "method": "SetEnabled", "args": ["off"]}]}}]}]})",
                "/objects/0/components/0/fields/onHit/0/args/0: expected true or false, found the string \"off\""},
        BadCase{"UnknownTag", R"({"objects": [{"name": "X", "tag": "Vehicel"}]})",
                "/objects/0/tag: unknown tag \"Vehicel\" (tags are listed in project.json)"},
        BadCase{"UnknownLayer", R"({"objects": [{"name": "X", "layer": "Impakt"}]})",
                "/objects/0/layer: unknown layer \"Impakt\""},
        BadCase{"MissingTemplate", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"prefab": "templates/None.json"}}]}]})",
                "/objects/0/components/0/fields/prefab: no template file \"templates/None.json\" in the assets folder"},
        BadCase{"TemplateOutsideAssets", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"prefab": "../../etc/passwd"}}]}]})",
                "/objects/0/components/0/fields/prefab: asset path \"../../etc/passwd\" must be relative and inside the assets folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene only names the template in a field and makes no copy, yet the load fails: a template's
// content is checked along with the scene. The place is counted from the template's own root, so
// it starts with /components and not /objects.
TEST_F(SceneDataTest, ABadTemplateIsReportedInItsOwnFile) {
  const std::string t = assets.Write("templates/Broken.json", R"({"name": "T", "components": [{"type": "Holder", "fields": {"speed": "fast"}}]})");
  assets.Write("scenes/Bad.json", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"prefab": "templates/Broken.json"}}]}]})");
  try {
    Load(1);
    FAIL();
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), t + ": /components/0/fields/speed: expected a number, found the string \"fast\"");
  }
}

// Inside the template "/Car/Wheel" means the copy's own wheel. It has to hold for copies made from
// code and for one placed in the scene, even when that one is renamed to Parked.
TEST_F(SceneDataTest, TemplateCopiesReferToTheirOwnParts) {
  assets.Write("templates/Car.json", R"({"name": "Car", "components": [{"type": "Holder", "fields": {"target": "/Car/Wheel"}}],
    "children": [{"name": "Wheel", "position": [0, 0, 2]}]})");
  assets.Write("scenes/Bad.json", R"({"objects": [
    {"name": "Spawner", "components": [{"type": "Holder", "fields": {"prefab": "templates/Car.json"}}]},
    {"template": "templates/Car.json", "name": "Parked", "position": [5, 0, 0]}]})");
  Load(1);
  auto* spawner = world.engine.FindObject("/Spawner")->GetComponent<Holder>();
  GameObject* one = Instantiate(spawner->prefab, Vec3(0, 0, 10), Euler(0, 90, 0));
  GameObject* two = Instantiate(spawner->prefab, Vec3(0, 0, 20), Quat(1, 0, 0, 0));
  GameObject* parked = world.engine.FindObject("/Parked");
  ASSERT_TRUE(one && two && parked);
  // Both copies are called Car, so a search by path through the whole scene could give one copy
  // the other's wheel. Comparing with FindChild on the same copy rules that out.
  EXPECT_EQ(one->GetComponent<Holder>()->target.get(), one->FindChild("Wheel"));
  EXPECT_EQ(two->GetComponent<Holder>()->target.get(), two->FindChild("Wheel"));
  EXPECT_EQ(parked->GetComponent<Holder>()->target.get(), parked->FindChild("Wheel"));
  // The child's world position follows the copy's placement (yaw 90: local +Z onto world +X).
  Vec3 wheel = one->FindChild("Wheel")->transform().position();
  // The wheel lies at (0, 0, 2) in the car. The yaw of 90 turns that into (2, 0, 0), and the
  // copy's position (0, 0, 10) makes it (2, 0, 10).
  EXPECT_NEAR(wheel.x, 2, 1e-4);
  EXPECT_NEAR(wheel.z, 10, 1e-4);
  // The position in the scene entry is laid over the template, as its name is.
  EXPECT_NEAR(parked->transform().position().x, 5, 1e-5);
  EXPECT_TRUE(one->GetComponent<Holder>()->isActiveAndEnabled());
}

// Covers the whole course of a load in the background: progress while reading, the wait before
// activation, and the change of scene. Meanwhile /A stands for what goes with the old scene and /B
// for what is kept.
TEST_F(SceneDataTest, AsyncLoadReportsReadingProgressThenActivates) {
  // 2500 objects: several reading steps of a bounded size.
  std::string big = R"({"objects": [{"name": "Root", "children": [)";
  for (int i = 0; i < 2500; ++i) big += std::string(i ? "," : "") + "{\"name\": \"N" + std::to_string(i) + "\"}";
  big += "]}]}";
  assets.Write("scenes/Big.json", big);
  Load(0);
  Holder* kept = world.engine.FindObject("/B")->GetComponent<Holder>();
  // Marked before the load begins, so the change of scene has to leave /B in place.
  world.engine.DontDestroyOnLoad(kept->gameObject());
  // A Ref, unlike a plain pointer, can still be asked after the object is destroyed; it then reads
  // as false.
  Ref<GameObject> old(world.engine.FindObject("/A"));

  auto op = world.engine.scenes().LoadSceneAsync("Big");
  // Set before the first step, so the load has no chance to activate the scene on its own.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  // With activation held back isDone stays false, so the loop makes all 20 steps. The bound also
  // keeps a load that stands still from hanging the test.
  for (int i = 0; i < 20 && !op->isDone; ++i) {
    world.Step();
    progress.push_back(op->progress);
  }
  // Held at 0.9 while activation is not allowed; the old scene still runs.
  EXPECT_FALSE(op->isDone);
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_TRUE(old);
  // Without a value strictly between 0 and 0.9 the file would have been read in one go, and the
  // limit on each step would have gone untested.
  bool sawMiddle = false;
  for (std::size_t i = 0; i < progress.size(); ++i) {
    EXPECT_LE(progress[i], 0.9f);
    if (i) {
      // Progress may stand still between steps but must not fall back.
      EXPECT_GE(progress[i], progress[i - 1]);
    }
    sawMiddle |= progress[i] > 0 && progress[i] < 0.9f;
  }
  EXPECT_TRUE(sawMiddle);
  // Even with the reading finished, nothing of the new scene can be found until activation is
  // allowed.
  EXPECT_EQ(world.engine.FindObject("/Root"), nullptr);

  op->allowSceneActivation = true;
  // The reading is done by now, so a single step is enough to activate.
  world.Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(world.engine.scenes().activeScene()->name(), "Big");
  EXPECT_FALSE(old);
  // N2499 is the last of the 2500 children, so finding it shows that the final part was built too.
  EXPECT_NE(world.engine.FindObject("/Root/N2499"), nullptr);
  // Compares addresses: it is the same object that was kept, not a new one under the same name.
  EXPECT_EQ(world.engine.FindObject("/B"), &kept->gameObject());
}

TEST_F(SceneDataTest, AnImmediateLoadCompletesAtTheStartOfTheNextFrame) {
  Load(0);
  Ref<GameObject> old(world.engine.FindObject("/A"));
  // Only asks for the load. The old scene stays until the next step, so code that calls this in
  // the middle of a frame can go on using its objects.
  world.engine.scenes().LoadScene(3);
  EXPECT_TRUE(old);
  world.Step();
  EXPECT_FALSE(old);
  EXPECT_EQ(world.engine.scenes().activeScene()->buildIndex(), 3);
  // An index outside the build list is an error in the log, and nothing changes.
  world.engine.scenes().LoadScene(42);
  world.Step();
  EXPECT_EQ(world.engine.scenes().activeScene()->buildIndex(), 3);
  EXPECT_EQ(world.engine.log().lines().back(), "error: cannot load scene with build index 42: it is not in the build list");
}

// Calls Load directly, with no world. The rows cover an empty list, the first layer index past the
// range, an index used twice under a new name, a path that leaves the folder, and a misspelt key.
TEST(ProjectSettingsTest, BadProjectFilesNameTheirPlace) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"scenes": []})", "/: the build list of scenes is empty"},
      {R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}], "layers": {"32": "X"}})", "/layers/32: a layer index is a number from 0 to 31"},
      {R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}, {"index": 0, "name": "B", "file": "b.json"}]})",
       "/scenes/1: scene index 0 or name \"B\" appears twice"},
      {R"({"scenes": [{"index": 0, "name": "A", "file": "../a.json"}]})", "/scenes/0: scene file \"../a.json\" must lie inside the assets folder"},
      {R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}], "tagz": []})",
       "/tagz: unknown key \"tagz\" (expected scenes, tags, layers, layerCollisions, inputAxes, bindings)"},
  };
  for (auto& c : cases) {
    // A new folder for each row, so no project file is left over from the row before.
    test::TempAssets assets;
    const std::string file = assets.Write("project.json", c.text);
    try {
      ProjectSettings::Load(assets.dir);
      ADD_FAILURE() << c.text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), file + ": " + c.expected);
    }
  }
}

}  // namespace
}  // namespace cape
