#pragma once
// Builds a city of blocks at Awake, under its own object: a ground slab, a grid of streets, in
// each block a grid of lots with one building per lot (some lots left empty as yards), and a
// boundary wall around it all. What each piece is (colliders, layers, looks) comes from its
// template; the generator only places and sizes them, through the root's scale, so a template's
// root is a unit box (a 1 m cube centred on its origin).
//
// Layout, in the generator's local space (metres, +X east, +Z north): streets run along both
// axes on lines spaced blockSize + streetWidth apart, and one street line of each direction goes
// through the origin, so the origin is always a crossing (a safe place to start). Blocks fill the
// squares between street lines: blocksX along X, blocksZ along Z.
//
// Dressing, every piece optional (an empty template leaves it out): raised sidewalks with kerbs
// round each block, dashed centre lines and zebra crossings on the streets, street lamps,
// traffic lights at the crossings, trees, benches and bins along the sidewalks, ledges over the
// shop fronts and cornices on the roofs, setback tiers on some tall buildings, props on the
// roofs (tanks, air-conditioning units, antennae; a helipad on the tallest of each block), and
// parks on the empty lots. Dressing templates are made in metres and placed at scale 1, facing
// the street along their +Z; only the flat pieces (sidewalks, kerbs, markings, crossings, ledges,
// parks) are unit boxes sized through the scale like buildings.
//
// Roads (when lane node and junction templates are given): every street carries two lanes, one
// each way, traffic keeping to the right; each lane of a stretch between two crossings is a
// chain of way-point nodes from stop line to stop line, and each crossing is one junction whose
// exits are the first nodes of the lanes leaving it (1 to 4: fewer at the city's edges). The
// last node of every lane leads into the junction ahead, the first one back to the junction
// behind. Sidewalk spawn points (SidewalkPoint) line the blocks for the people of the traffic
// manager.
//
// The same seed and size always give the same city: the generator draws from its own source
// seeded with `seed`, not from the game's random source (the dressing from a second one, so
// it never shifts the buildings).
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/data/RangedFields.h"

namespace cape {

// A whole number that scene data must keep within kMin..kMax.
template <int Min, int Max> struct CityInt {
  static constexpr int kMin = Min, kMax = Max;
  int value = Min;
  constexpr CityInt() = default;
  constexpr CityInt(int v) : value(v) {}
  constexpr operator int() const { return value; }
};
template <int Min, int Max> struct FieldCodec<CityInt<Min, Max>> {
  static void Read(const Json& j, CityInt<Min, Max>& v, ReadContext& ctx) {
    int i = 0;
    FieldCodec<int>::Read(j, i, ctx);
    if (i < Min || i > Max)
      ctx.Fail("must be a whole number from " + std::to_string(Min) + " to " + std::to_string(Max) + ", found " + j.dump());
    v.value = i;
  }
  static Json Write(const CityInt<Min, Max>& v) { return v.value; }
};
using CityCount = CityInt<1, 64>;     // blocks, lots
using CityPieces = CityInt<0, 2000>;  // people, cars

class CityGenerator : public Component {
  CAPE_COMPONENT(CityGenerator)
public:
  int seed = 1;
  CityCount blocksX{4};  // blocks along X
  CityCount blocksZ{4};  // blocks along Z
  NonNegativeFloat blockSize{36.0f};    // m, side of a block
  NonNegativeFloat streetWidth{14.0f};  // m, kerb to kerb
  CityCount lotsPerSide{2};             // lots along each side of a block
  NonNegativeFloat lotGap{3.0f};        // m, between buildings and between a building and the kerb
  NonNegativeFloat minHeight{8.0f};     // m
  NonNegativeFloat maxHeight{40.0f};    // m
  UnitFraction emptyLotShare{0.1f};     // share of lots left without a building
  NonNegativeFloat groundMargin{40.0f};  // m of ground beyond the boundary wall on every side
  NonNegativeFloat wallHeight{4.0f};     // m, the boundary wall (0: none)
  // m above the ground: the unseen barrier over the boundary wall reaches this high, above the
  // tallest building (maxHeight's 40 m and its roof) a jump, a climb or a glide can start from.
  static constexpr float kBarrierTop = 60;
  NonNegativeFloat wallThickness{1.0f};  // m
  TemplateRef groundTemplate;
  TemplateRef streetTemplate;  // a flat strip, drawn only (the ground carries the body)
  std::vector<TemplateRef> buildingTemplates;  // one is drawn per building
  TemplateRef wallTemplate;

  NonNegativeFloat sidewalkWidth{3.0f};   // m, from the kerb to where the lamps and trees stand
  UnitFraction lowShare{0.2f};            // share of buildings that are low shops (up to 8 m)
  UnitFraction setbackShare{0.5f};        // share of tall buildings (over 20 m) stepped back
  NonNegativeFloat lampSpacing{16.0f};    // m between lamps along a sidewalk
  TemplateRef sidewalkTemplate;     // unit box: the block's raised pavement
  TemplateRef kerbTemplate;         // unit box: the kerb stones along the block's edges
  TemplateRef markingTemplate;      // unit box: a street's dashed centre line, one per stretch
  TemplateRef crossingTemplate;     // unit box: a zebra crossing at each end of a stretch
  TemplateRef ledgeTemplate;        // unit box: ledges over shop fronts and roof cornices
  TemplateRef parkTemplate;         // unit box: the lawn of an empty lot
  std::vector<TemplateRef> roofTemplates;  // rooftop props
  TemplateRef helipadTemplate;
  TemplateRef lampTemplate, trafficLightTemplate, treeTemplate, benchTemplate, binTemplate;
  // People standing about on the sidewalks and cars parked along the kerbs: one template drawn
  // at random per piece. A parked car stands close to the kerb, at most one on each kerb of a
  // stretch, in the part of it clear of the lane's start (where cars turning in swing out) and
  // of the far crossing; parkedCars beyond the number of kerbs are left out.
  CityPieces peopleCount{0};
  CityPieces parkedCars{0};
  std::vector<TemplateRef> personTemplates;
  std::vector<TemplateRef> carTemplates;

  TemplateRef laneNodeTemplate;  // a way-point node (a collider on the "Node" layer)
  TemplateRef junctionTemplate;  // a junction, placed at the centre of each crossing
  NonNegativeFloat nodeSpacing{10.0f};     // m, the most between two nodes of a lane
  NonNegativeFloat stopLineInset{4.0f};    // m from the crossing's edge to a lane's end nodes
  NonNegativeFloat sidewalkPointSpacing{0.0f};  // m between sidewalk spawn points (0: none)

  // Street line positions along an axis with `blocks` blocks (local metres, ascending).
  std::vector<float> StreetLines(int blocks) const;
  // The built area along an axis: from the outer kerb of the first street to that of the last
  // (the boundary wall stands just outside).
  float AreaMin(int blocks) const;
  float AreaMax(int blocks) const;
  // Where people walk (world positions): on a block's sidewalk or on a zebra crossing, not on
  // the carriageway.
  bool Walkable(Vec3 world) const;
  // The nearest point of a block's sidewalk to `world`, a little in from the kerb.
  Vec3 NearestSidewalk(Vec3 world) const;
  // The first generator of the loaded scenes, looked up once and kept while it lives.
  static CityGenerator* Instance();

  int buildingCount() const { return buildingCount_; }
  int pieceCount() const { return pieceCount_; }  // dressing pieces placed
  int laneNodeCount() const { return laneNodeCount_; }
  int junctionCount() const { return junctionCount_; }

  void Awake() override;

private:
  void Build();
  GameObject* Place(const TemplateRef& t, const std::string& name, Transform& parent, Vec3 centre, Vec3 size);
  // A dressing piece at scale 1, turned `yaw` degrees about Y.
  GameObject* Put(const TemplateRef& t, Transform& parent, Vec3 at, float yaw);
  void DressStreets(Transform& root);
  void BuildRoads(Transform& root);
  void PlaceSidewalkPoints(Transform& root);
  void Populate(Transform& root, class Random& random);
  void DressBlock(Transform& block, class Random& random, const std::vector<std::pair<Vec3, Vec3>>& buildings,
                  const std::vector<std::pair<Vec3, float>>& emptyLots);

  static Ref<CityGenerator> instance_;
  bool built_ = false;
  int buildingCount_ = 0;
  int pieceCount_ = 0;
  int laneNodeCount_ = 0;
  int junctionCount_ = 0;
};

}  // namespace cape
