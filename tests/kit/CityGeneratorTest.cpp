// The city generator: a crossing at the origin with clear streets out to the boundary wall,
// buildings only inside their blocks and within their height range, and a city that repeats
// with its seed; roads of two lanes, one each way on the right, whose nodes lead from junction to
// junction; parked cars of the game's own city clear of the lanes and of the turns into them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/data/AssetDatabase.h"
#include "platform/kit/city/CityGenerator.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/SidewalkPoint.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"

namespace cape::test {
namespace {

// The box measures 1 m each way, so an unrotated instance's scale is also its size in metres. The
// building tests rely on this when they read heights from the scale.
constexpr const char* kUnitBox = R"({"name": "%NAME%", "layer": "%LAYER%", "components": [
  {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})";

// Returns the JSON of a template. Without a collider it has no components at all, so rays pass
// through it. The lengths 6 and 7 passed to replace are those of the two placeholders and must
// change along with them.
std::string Box(const std::string& name, const std::string& layer, bool collider = true) {
  if (!collider) return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"("})";
  std::string s = kUnitBox;
  s.replace(s.find("%NAME%"), 6, name);
  s.replace(s.find("%LAYER%"), 7, layer);
  return s;
}

class CityGeneratorTest : public ::testing::Test {
protected:
  // Writes the least a city needs: a project whose build scene 0 is the city, the layer names, and
  // the templates. Both towers are named Building, so a ray hit reports the same name for either.
  // The layer numbers matter too, as tests compare objects against 8 and 9.
  void SetUp() override {
    assets.Write("project.json", R"({"scenes": [{"index": 0, "name": "City", "file": "scenes/City.json"}],
      "tags": [], "layers": {"8": "Impact", "9": "Node", "10": "Walls", "11": "Ground"}})");
    assets.Write("templates/Ground.json", Box("Ground", "Ground"));
    assets.Write("templates/Street.json", Box("Street", "Default", false));
    assets.Write("templates/TowerA.json", Box("Building", "Impact"));
    assets.Write("templates/TowerB.json", Box("Building", "Impact"));
    assets.Write("templates/Wall.json", Box("Wall", "Walls"));
    world.UseAssets(assets.dir);
  }
  // One generator per entry of `fields` (extra field JSON each), at the given x offsets.
  void Load(const std::vector<std::pair<float, std::string>>& cities) {
    // Assembles the scene as text, one object per city named City0, City1 and so on, which is how
    // the lookups below find them. The extra fields are pasted after the last fixed one, so a
    // non-empty string has to begin with its own comma. Templates that a test adds must be written
    // before this call: the tests inspect the finished city right after it, without stepping the
    // world.
    std::string objects;
    for (std::size_t i = 0; i < cities.size(); ++i) {
      objects += std::string(i ? "," : "") + R"({"name": "City)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(cities[i].first) + R"(, 0, 0], "components": [{"type": "CityGenerator", "fields": {
          "groundTemplate": "templates/Ground.json", "streetTemplate": "templates/Street.json",
          "buildingTemplates": ["templates/TowerA.json", "templates/TowerB.json"],
          "wallTemplate": "templates/Wall.json")" +
                 cities[i].second + "}}]}";
    }
    assets.Write("scenes/City.json", R"({"objects": [)" + objects + "]}");
    world.engine.scenes().LoadSceneNow(*world.engine.scenes().FindBuildScene(0));
  }
  CityGenerator* City(int i) {
    return world.engine.FindObject("/City" + std::to_string(i))->GetComponent<CityGenerator>();
  }
  // Collects the grandchildren of Blocks in child order, which lets two cities be compared
  // building by building. An object without a BoxCollider would come back as a null entry.
  std::vector<BoxCollider*> Buildings(int i) {
    std::vector<BoxCollider*> out;
    for (auto& block : world.engine.FindObject("/City" + std::to_string(i) + "/Blocks")->children())
      for (auto& b : block->children()) out.push_back(b->GetComponent<BoxCollider>());
    return out;
  }
  // Returns an empty name on a miss and leaves the distance untouched. Callers start it at -1, so
  // a miss fails the distance check as well.
  std::string FirstHit(Vec3 origin, Vec3 dir, float* distance) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, hit)) return "";
    *distance = hit.distance;
    return hit.collider->gameObject().name;
  }

  // Declared before the world and therefore destroyed after it, so the asset directory's owner
  // outlives the engine that was pointed at it.
  TempAssets assets;
  SceneTestContext world{0.02f};
};

// The division by two drops the remainder, so an odd count puts the extra block on the positive
// side. Three blocks give lines at -50, 0, 50 and 100 m, and with 7 m of street beyond the outer
// ones an extent of -57 to 107.
struct SizeCase {
  const char* name;
  int blocksX, blocksZ;
  // Expected kerb-to-kerb extent of the area: street lines at (i - blocks / 2) x 50 m for
  // i = 0 .. blocks, plus half a 14 m street beyond the outer ones.
  float minX, maxX, minZ, maxZ;
};

class CityGeneratorSizeTest : public CityGeneratorTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CityGeneratorSizeTest, StreetsFromTheOriginRunClearToTheBoundaryWall) {
  const SizeCase& c = GetParam();
  Load({{0, R"(, "blocksX": )" + std::to_string(c.blocksX) + R"(, "blocksZ": )" + std::to_string(c.blocksZ) +
                R"(, "blockSize": 36, "streetWidth": 14, "lotsPerSide": 2, "emptyLotShare": 0)"}});
  CityGenerator* city = City(0);
  EXPECT_FLOAT_EQ(city->AreaMin(c.blocksX), c.minX);
  EXPECT_FLOAT_EQ(city->AreaMax(c.blocksX), c.maxX);
  // Two lots a side make four per block, and an empty share of 0 fills them all, so the count is
  // exact.
  EXPECT_EQ(city->buildingCount(), c.blocksX * c.blocksZ * 4);

  struct Ray {
    Vec3 dir;
    const char* wall;
    float distance;
  };
  // One ray each way from the crossing at the origin, 1 m up. Hitting the wall first shows that no
  // building stands in the street, and the distance shows that the wall's inner face lies on the
  // edge of the area.
  for (const Ray& r : {Ray{Right, "East", c.maxX}, Ray{Left, "West", -c.minX}, Ray{Forward, "North", c.maxZ},
                       Ray{Back, "South", -c.minZ}}) {
    float d = -1;
    EXPECT_EQ(FirstHit(Vec3(0, 1, 0), r.dir, &d), r.wall);
    EXPECT_NEAR(d, r.distance, 1e-3f) << r.wall;
  }
  float d = -1;
  // The point (3, 3) is inside the crossing, whose half width is 7 m. The street template has no
  // collider, so the ray goes on to the ground.
  EXPECT_EQ(FirstHit(Vec3(3, 5, 3), Down, &d), "Ground");
  EXPECT_NEAR(d, 5.0f, 1e-3f) << "the ground's top is at y = 0";
}

INSTANTIATE_TEST_SUITE_P(Cases, CityGeneratorSizeTest,
                         ::testing::Values(SizeCase{"FourByFour", 4, 4, -107, 107, -107, 107},
                                           SizeCase{"ThreeByTwo", 3, 2, -57, 107, -57, 57},
                                           SizeCase{"OneBlock", 1, 1, -7, 57, -7, 57}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CityGeneratorTest, BuildingsStandInsideTheirBlocksWithinTheHeightRange) {
  Load({{0, R"(, "blocksX": 3, "blocksZ": 3, "blockSize": 40, "streetWidth": 10, "lotsPerSide": 3,
              "lotGap": 2, "minHeight": 6, "maxHeight": 30, "emptyLotShare": 0.25, "seed": 11)"}});
  CityGenerator* city = City(0);
  const std::vector<BoxCollider*> buildings = Buildings(0);
  ASSERT_EQ(static_cast<int>(buildings.size()), city->buildingCount());
  // Three by three blocks with three by three lots each make 81. Which lots stay empty depends on
  // the seed, so the count is only bounded, loosely, on both sides.
  EXPECT_LT(city->buildingCount(), 81) << "a quarter of the lots stay empty (81 lots)";
  EXPECT_GT(city->buildingCount(), 40);
  const std::vector<float> lines = city->StreetLines(3);
  for (BoxCollider* b : buildings) {
    const Bounds box = b->bounds();
    EXPECT_EQ(b->gameObject().layer, 8) << "the template's layer";
    EXPECT_NEAR(box.min().y, 0.0f, 1e-3f);
    EXPECT_GE(box.size().y, 6.0f - 1e-3f);
    EXPECT_LE(box.size().y, 30.0f + 1e-3f);
    // Three lots share a 40 m block with four gaps of 2 m, one at each edge and two between: 32 /
    // 3 = 10.67 m each.
    EXPECT_NEAR(box.size().x, (40.0f - 4 * 2) / 3, 1e-3f);
    // Clear of every street and of the pavement gap beside it.
    for (float line : lines) {
      // The 5 is half the street's width and the 2 is the lot gap. For the line at 0 a building
      // must end by -7 or begin at 7 or beyond. World bounds can be compared with the city's own
      // lines only because this city stands at the origin.
      EXPECT_TRUE(box.max().x <= line - 5 - 2 + 1e-3f || box.min().x >= line + 5 + 2 - 1e-3f);
      EXPECT_TRUE(box.max().z <= line - 5 - 2 + 1e-3f || box.min().z >= line + 5 + 2 - 1e-3f);
    }
    EXPECT_GT(box.min().x, city->AreaMin(3));
    EXPECT_LT(box.max().x, city->AreaMax(3));
  }
}

TEST_F(CityGeneratorTest, TheSameSeedBuildsTheSameCity) {
  // Left open after the seed's key, so each city appends its own number. The first two share a
  // seed and differ only in place; the third changes the seed alone.
  const std::string size = R"(, "blocksX": 2, "blocksZ": 2, "emptyLotShare": 0.3, "seed": )";
  Load({{0, size + "5"}, {1000, size + "5"}, {2000, size + "6"}});
  auto heights = [&](int i) {
    std::vector<float> h;
    for (BoxCollider* b : Buildings(i)) h.push_back(b->transform().localScale().y);
    return h;
  };
  EXPECT_EQ(heights(0), heights(1));
  EXPECT_NE(heights(0), heights(2));
  EXPECT_EQ(world.engine.FindObject("/City1/Blocks/Block_1_0")->transform().position().x,
            1000 + world.engine.FindObject("/City0/Blocks/Block_1_0")->transform().position().x)
      << "built around its own object";
}

// Inside the square of some block (local metres), or on a street otherwise.
bool OnABlock(const CityGenerator& city, int blocks, float blockSize, Vec3 p) {
  // There is one line more than there are blocks, and a block begins half a street after its line:
  // with 14 m streets and 36 m blocks, the line at 0 owns 7 to 43. The comparisons are strict, so
  // a point exactly on the kerb counts as street. Both coordinates have to be inside, or the point
  // is in a street running one way or the other.
  const std::vector<float> lines = city.StreetLines(blocks);
  auto inside = [&](float v) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (v > lines[i] + city.streetWidth * 0.5f && v < lines[i] + city.streetWidth * 0.5f + blockSize) return true;
    return false;
  };
  return inside(p.x) && inside(p.z);
}

TEST_F(CityGeneratorTest, DressingStandsOnTheSidewalksAndMarkingsOnTheStreets) {
  for (const char* name : {"Lamp", "Tree", "Light", "Car", "Person", "Pad", "Roof"})
    assets.Write(std::string("templates/") + name + ".json", Box(name, "Default", false));
  for (const char* name : {"Marking", "Crossing", "Walk"}) assets.Write(std::string("templates/") + name + ".json", Box(name, "Default", false));
  // Neither block size nor street width is set here, so the 36 given to OnABlock and the 7 m used
  // for the cars hold only while they agree with the generator's defaults.
  Load({{0, R"(, "blocksX": 3, "blocksZ": 3, "emptyLotShare": 0, "seed": 4, "maxHeight": 60,
      "sidewalkTemplate": "templates/Walk.json", "markingTemplate": "templates/Marking.json",
      "crossingTemplate": "templates/Crossing.json", "lampTemplate": "templates/Lamp.json",
      "treeTemplate": "templates/Tree.json", "trafficLightTemplate": "templates/Light.json",
      "helipadTemplate": "templates/Pad.json", "roofTemplates": ["templates/Roof.json"],
      "personTemplates": ["templates/Person.json"], "peopleCount": 30,
      "carTemplates": ["templates/Car.json"], "parkedCars": 20)"}});
  CityGenerator* city = City(0);
  const Transform& root = city->transform();
  std::map<std::string, int> count;
  // Visits the whole tree under the city, checking each object by its name and counting it. It is
  // a std::function because a plain lambda cannot call itself by name.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    const Vec3 p = root.InverseTransformPoint(o.transform().position());
    const std::string& n = o.name;
    if (n == "Lamp" || n == "Tree" || n == "Light" || n == "Person") {
      EXPECT_TRUE(OnABlock(*city, 3, 36, p)) << n << " in the street at " << p.x << ", " << p.z;
      EXPECT_NEAR(p.y, 0.15f, 1e-3f) << n << " stands on the sidewalk's top";
    }
    if (n == "Car" || n == "Line" || n == "Crossing") EXPECT_FALSE(OnABlock(*city, 3, 36, p)) << n << " on a block";
    if (n == "Car") {
      // Along a kerb, clear of the crossings: one coordinate near a street line, the other not.
      int nearLines = 0;
      // Counts the street lines within 7 m over both axes. A car at (5, 25) is near the line x = 0
      // only and gives 1; at (5, 5) it would be near x = 0 and z = 0, in the crossing, and give 2.
      for (float l : city->StreetLines(3)) nearLines += std::abs(p.x - l) < 7 ? 1 : 0, nearLines += std::abs(p.z - l) < 7 ? 1 : 0;
      EXPECT_EQ(nearLines, 1) << "a car parked in a crossing at " << p.x << ", " << p.z;
    }
    ++count[n];
    for (auto& c : o.children()) walk(*c);
  };
  walk(city->gameObject());
  EXPECT_EQ(count["Person"], 30);
  EXPECT_EQ(count["Car"], 20);
  EXPECT_EQ(count["Sidewalk"], 9) << "one sidewalk a block";
  EXPECT_EQ(count["Light"], 36) << "a traffic light at each block corner";
  // Three blocks have four street lines each way, each cut into three stretches: 4 x 3 x 2 = 24.
  // The 48 crossings are two for each stretch.
  EXPECT_EQ(count["Line"], 24) << "a centre line on each stretch between two crossings";
  EXPECT_EQ(count["Crossing"], 48);
  EXPECT_LE(count["Pad"], 9) << "at most one helipad a block";
  EXPECT_GT(count["Roof"], 0);
  EXPECT_EQ(static_cast<int>(Buildings(0).size()), city->buildingCount()) << "the blocks hold only the buildings";
}

TEST_F(CityGeneratorTest, RoadsRunTwoWayFromJunctionToJunction) {
  assets.Write("templates/Node.json", R"({"name": "Node", "layer": "Node", "components": [
    {"type": "SphereCollider", "fields": {"radius": 0.5, "isTrigger": true}}, {"type": "WayPoint"}]})");
  // A junction template without its component: the generator adds one.
  assets.Write("templates/Junction.json", R"({"name": "Junction", "layer": "Node"})");
  // The city stands at x = 30, away from the origin, so a mix-up of world and local positions
  // would show; the checks below convert into the city's space first.
  Load({{30, R"(, "blocksX": 2, "blocksZ": 2, "laneNodeTemplate": "templates/Node.json",
      "junctionTemplate": "templates/Junction.json", "nodeSpacing": 10, "sidewalkPointSpacing": 8)"}});
  CityGenerator* city = City(0);
  const Transform& root = city->transform();
  const std::vector<float> lines = city->StreetLines(2);  // -50, 0, 50 both ways
  // A quarter of the 14 m street, 3.5 m, is the middle of one of its two lanes. The width is the
  // generator's default, as the scene does not set it.
  const float lane = 14 * 0.25f;
  auto* roads = world.engine.FindObject("/City0/Roads");
  ASSERT_NE(roads, nullptr);
  std::vector<Junction*> junctions;
  std::vector<WayPoint*> nodes;
  // Junctions are direct children of Roads, while lane nodes lie one level deeper, under the other
  // children.
  for (auto& child : roads->children()) {
    if (auto* j = child->GetComponent<Junction>()) junctions.push_back(j);
    for (auto& n : child->children()) {
      nodes.push_back(n->GetComponent<WayPoint>());
      EXPECT_EQ(n->layer, 9) << "a lane node sits on the Node layer";
    }
  }
  ASSERT_EQ(junctions.size(), 9u);
  EXPECT_EQ(city->junctionCount(), 9);
  EXPECT_EQ(static_cast<int>(nodes.size()), city->laneNodeCount());
  // Crossings at the corners have 2 ways out, along the edges 3, in the middle 4.
  std::map<int, int> byExits;
  for (Junction* j : junctions) {
    ++byExits[j->numberOfExits];
    // Exits are numbered from 1. Each is the first node of a lane leading away, so its link back
    // must name this very junction.
    for (int k = 1; k <= j->numberOfExits; ++k) {
      Transform* e = j->Exit(k);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->gameObject().GetComponent<WayPoint>()->previousNode.get(), &j->transform());
    }
  }
  EXPECT_EQ(byExits[2], 4);
  EXPECT_EQ(byExits[3], 4);
  EXPECT_EQ(byExits[4], 1);
  // 12 stretches of street, two lanes each; every node keeps to the right of its street's centre
  // line, and its lane leads on into a junction ahead within a stretch's length.
  ASSERT_FALSE(nodes.empty());
  std::set<Transform*> laneEnds;
  for (WayPoint* w : nodes) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->nextNode && w->previousNode);
    const Vec3 p = root.InverseTransformPoint(w->transform().position());
    // The lane's way at the node: to the next node, or from the previous one at the lane's end.
    const bool end = w->nextNode->gameObject().GetComponent<Junction>() != nullptr;
    // The last node's next stop is the junction itself, which lies off the lane's line, so the
    // direction there comes from the node before it.
    Vec3 h = root.InverseTransformDirection(end ? w->transform().position() - w->previousNode->position()
                                                : w->nextNode->position() - w->transform().position());
    h.y = 0;
    h = Normalized(h);
    const bool alongZ = std::abs(h.z) > std::abs(h.x);
    const float across = alongZ ? p.x : p.z;
    // The street a node belongs to is the line nearest to it, measured across its direction of
    // travel.
    float line = lines[0];
    for (float l : lines)
      if (std::abs(across - l) < std::abs(across - line)) line = l;
    // The right-hand side of the heading: +X when driving towards +Z, and -Z when driving towards
    // +X.
    const Vec3 right(h.z, 0, -h.x);
    // The offset is signed, so a node on the wrong side gives -3.5 and fails. On the line x = 50,
    // a lane towards +Z lies at 53.5 and the opposite one at 46.5, and both give +3.5.
    EXPECT_NEAR(Dot(p - (alongZ ? Vec3(line, p.y, p.z) : Vec3(p.x, p.y, line)), right), lane, 1e-3f)
        << "a node off the right-hand lane at " << p.x << ", " << p.z;
    const Transform* at = &w->transform();
    float run = 0;
    // Follows the lane until it meets an object that is not a way point, which must be a junction.
    // The limit of 50 m, one block plus one street, also ends the test if the links form a loop.
    while (const WayPoint* step = at->gameObject().GetComponent<WayPoint>()) {
      run += Distance(at->position(), step->nextNode->position());
      at = step->nextNode.get();
      ASSERT_LT(run, 50.0f) << "a lane runs on past a stretch";
    }
    EXPECT_NE(at->gameObject().GetComponent<Junction>(), nullptr);
    if (end) laneEnds.insert(&w->transform());
  }
  // Three lines each way with two stretches apiece make 12 stretches, and two lanes on each make
  // 24. The set holds distinct nodes, so lanes sharing an end node would lower the count.
  EXPECT_EQ(laneEnds.size(), 24u) << "one end node for each lane of each stretch";
  EXPECT_GT(world.engine.FindObjectsOfType<SidewalkPoint>().size(), 0u);
}


// The game's city (its own template and cars), as it is and crowded with parked cars at other
// seeds: no two parked cars in one place, and every parked car's body keeps out of the lane beside it, out of the first stretch of each
// lane (where cars turning in from the crossing swing out towards the kerb) and off every path
// over a crossing from a lane's end to a junction's exit.
TEST(CityParking, ParkedCarsStandClearOfTheLanesAndOfTheTurnsIntoThem) {
  struct Case {
    int seed, cars;
  } cases[] = {{-1, -1}, {1, 70}, {23, 70}, {4242, 70}};  // -1: as the template has it
  for (const Case& c : cases) {
    SceneTestContext world{0.02f};
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    ReadContext ctx;
    TemplateRef game = AssetDatabase::Current().LoadTemplate("templates/City.json", ctx);
    ASSERT_TRUE(game);
    auto t = std::make_shared<Template>(*game.asset);
    Json& fields = t->data["components"][0]["fields"];
    if (c.seed >= 0) fields["seed"] = c.seed;
    if (c.cars >= 0) fields["parkedCars"] = c.cars;
    GameObject* city = Instantiate(TemplateRef{t});
    ASSERT_NE(city, nullptr);
    const std::string label = "seed " + std::to_string(fields["seed"].get<int>());
    // Footprints on the ground: the box round each parked car's colliders.
    std::vector<std::pair<Vec3, Vec3>> cars;  // min, max
    GameObject* parked = city->FindChild("ParkedCars");
    ASSERT_NE(parked, nullptr);
    for (auto& car : parked->children()) {
      Vec3 lo(1e9f), hi(-1e9f);
      std::vector<Collider*> bodies;
      car->GetComponentsInChildren<Collider>(bodies);
      for (Collider* col : bodies) {
        if (col->isTrigger) continue;
        lo = glm::min(lo, col->bounds().min());
        hi = glm::max(hi, col->bounds().max());
      }
      ASSERT_LT(lo.x, hi.x) << "a parked car without a body";
      cars.push_back({lo, hi});
    }
    EXPECT_EQ(static_cast<int>(cars.size()), fields["parkedCars"].get<int>()) << label;
    for (std::size_t i = 0; i < cars.size(); ++i)
      for (std::size_t k = i + 1; k < cars.size(); ++k) {
        const bool apart = cars[i].second.x <= cars[k].first.x || cars[k].second.x <= cars[i].first.x ||
                           cars[i].second.z <= cars[k].first.z || cars[k].second.z <= cars[i].first.z;
        EXPECT_TRUE(apart) << label << ": two parked cars in one place at " << cars[i].first.x << ", " << cars[i].first.z;
      }
    // The least distance on the ground between the segment a-b and any parked car.
    auto clearance = [&](Vec3 a, Vec3 b, Vec3* where) {
      float least = 1e9f;
      const int steps = std::max(1, static_cast<int>(Distance(a, b) / 0.25f));
      for (int k = 0; k <= steps; ++k) {
        const Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
        for (const auto& [lo, hi] : cars) {
          const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x}), dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
          const float d = std::sqrt(dx * dx + dz * dz);
          if (d < least) {
            least = d;
            *where = p;
          }
        }
      }
      return least;
    };
    constexpr float kCarHalfWidth = 0.9f;  // of a car driving on the lane's line
    constexpr float kLaneRoom = kCarHalfWidth + 0.4f;
    constexpr float kTurnRoom = kCarHalfWidth + 1.5f;   // swinging out after a turn
    constexpr float kTurnStretch = 12;                  // metres past a lane's first node
    std::vector<WayPoint*> nodes;
    std::vector<Junction*> junctions;
    for (auto& lane : city->FindChild("Roads")->children()) {
      if (auto* j = lane->GetComponent<Junction>()) junctions.push_back(j);
      for (auto& n : lane->children())
        if (auto* w = n->GetComponent<WayPoint>()) nodes.push_back(w);
    }
    ASSERT_GT(nodes.size(), 100u);
    Vec3 at(0.0f);
    for (WayPoint* w : nodes) {
      const Transform* next = w->nextNode.get();
      if (!next || !next->gameObject().GetComponent<WayPoint>()) continue;
      const Vec3 a = w->transform().position(), b = next->position();
      EXPECT_GE(clearance(a, b, &at), kLaneRoom) << label << ": a parked car in the lane at " << at.x << ", " << at.z;
      if (w->previousNode && w->previousNode->gameObject().GetComponent<Junction>()) {
        const Vec3 further = Distance(a, b) < kTurnStretch ? b + Normalized(b - a) * (kTurnStretch - Distance(a, b)) : a + Normalized(b - a) * kTurnStretch;
        EXPECT_GE(std::min(clearance(a, b, &at), clearance(b, further, &at)), kTurnRoom)
            << label << ": a parked car where cars turn into a lane, at " << at.x << ", " << at.z;
      }
    }
    for (Junction* j : junctions)
      for (WayPoint* w : nodes)
        if (w->nextNode.get() == &j->transform())
          for (int k = 1; k <= j->numberOfExits; ++k)
            EXPECT_GE(clearance(w->transform().position(), j->Exit(k)->position(), &at), kLaneRoom)
                << label << ": a parked car on a turn over " << j->gameObject().name << " at " << at.x << ", " << at.z;
  }
}

}  // namespace
// The city's edge cannot be left over the top of its wall: a body thrown over it at any height
// a jump, a climb or a glide reaches stays inside, while rays (crawling, grapples, the camera)
// pass above the wall as before.
TEST_F(CityGeneratorTest, NothingLeavesTheCityOverTheBoundaryWall) {
  Load({{0, R"(, "blocksX": 1, "blocksZ": 1, "blockSize": 36, "streetWidth": 14, "lotsPerSide": 2, "wallHeight": 4)"}});
  const float east = City(0)->AreaMax(1);  // the wall's inner face
  for (float height : {5.0f, 30.0f, 55.0f}) {
    SCOPED_TRACE(height);
    GameObject* ball = world.Spawn("Ball");
    ball->transform().setPosition(Vec3(east - 3, height, 20));
    ball->AddComponent<SphereCollider>()->radius = 0.4f;
    auto* body = ball->AddComponent<Rigidbody>();
    body->mass = 80;
    body->setVelocity(Vec3(15, 6, 0));
    float farthest = -1e9f;
    for (int i = 0; i < 200; ++i) {
      world.Step();
      farthest = std::max(farthest, ball->transform().position().x);
    }
    EXPECT_LT(farthest, east) << "went over the wall";
    Destroy(ball);
    world.Step();
  }
  float d = -1;
  EXPECT_EQ(FirstHit(Vec3(east - 3, 10, 20), Right, &d), "") << "a ray above the wall meets nothing to climb or hook";
}

}  // namespace cape::test
