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
// The same seed and size always give the same city: the generator draws from its own source
// seeded with `seed`, not from the game's random source.
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/data/Template.h"
#include "platform/data/RangedFields.h"

namespace cape {

// A count that scene data must keep within 1..kMax.
struct CityCount {
  static constexpr int kMax = 64;
  int value = 1;
  constexpr CityCount() = default;
  constexpr CityCount(int v) : value(v) {}
  constexpr operator int() const { return value; }
};
template <> struct FieldCodec<CityCount> {
  static void Read(const Json& j, CityCount& v, ReadContext& ctx) {
    int i = 0;
    FieldCodec<int>::Read(j, i, ctx);
    if (i < 1 || i > CityCount::kMax)
      ctx.Fail("must be a whole number from 1 to " + std::to_string(CityCount::kMax) + ", found " + j.dump());
    v.value = i;
  }
  static Json Write(const CityCount& v) { return v.value; }
};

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
  NonNegativeFloat wallThickness{1.0f};  // m
  TemplateRef groundTemplate;
  TemplateRef streetTemplate;  // a flat strip, drawn only (the ground carries the body)
  std::vector<TemplateRef> buildingTemplates;  // one is drawn per building
  TemplateRef wallTemplate;

  // Street line positions along an axis with `blocks` blocks (local metres, ascending).
  std::vector<float> StreetLines(int blocks) const;
  // The built area along an axis: from the outer kerb of the first street to that of the last
  // (the boundary wall stands just outside).
  float AreaMin(int blocks) const;
  float AreaMax(int blocks) const;
  int buildingCount() const { return buildingCount_; }

  void Awake() override;

private:
  void Build();
  GameObject* Place(const TemplateRef& t, const std::string& name, Transform& parent, Vec3 centre, Vec3 size);

  bool built_ = false;
  int buildingCount_ = 0;
};

}  // namespace cape
