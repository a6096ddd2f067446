#include "platform/kit/city/CityGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/SidewalkPoint.h"
#include "platform/kit/vehicle/WayPoint.h"

namespace cape {

CAPE_REGISTER(CityGenerator) {
  b.field("seed", &CityGenerator::seed);
  b.field("blocksX", &CityGenerator::blocksX);
  b.field("blocksZ", &CityGenerator::blocksZ);
  b.field("blockSize", &CityGenerator::blockSize);
  b.field("streetWidth", &CityGenerator::streetWidth);
  b.field("lotsPerSide", &CityGenerator::lotsPerSide);
  b.field("lotGap", &CityGenerator::lotGap);
  b.field("minHeight", &CityGenerator::minHeight);
  b.field("maxHeight", &CityGenerator::maxHeight);
  b.field("emptyLotShare", &CityGenerator::emptyLotShare);
  b.field("groundMargin", &CityGenerator::groundMargin);
  b.field("wallHeight", &CityGenerator::wallHeight);
  b.field("wallThickness", &CityGenerator::wallThickness);
  b.field("groundTemplate", &CityGenerator::groundTemplate);
  b.field("streetTemplate", &CityGenerator::streetTemplate);
  b.field("buildingTemplates", &CityGenerator::buildingTemplates);
  b.field("wallTemplate", &CityGenerator::wallTemplate);
  b.field("sidewalkWidth", &CityGenerator::sidewalkWidth);
  b.field("lowShare", &CityGenerator::lowShare);
  b.field("setbackShare", &CityGenerator::setbackShare);
  b.field("lampSpacing", &CityGenerator::lampSpacing);
  b.field("sidewalkTemplate", &CityGenerator::sidewalkTemplate);
  b.field("kerbTemplate", &CityGenerator::kerbTemplate);
  b.field("markingTemplate", &CityGenerator::markingTemplate);
  b.field("crossingTemplate", &CityGenerator::crossingTemplate);
  b.field("ledgeTemplate", &CityGenerator::ledgeTemplate);
  b.field("parkTemplate", &CityGenerator::parkTemplate);
  b.field("roofTemplates", &CityGenerator::roofTemplates);
  b.field("helipadTemplate", &CityGenerator::helipadTemplate);
  b.field("lampTemplate", &CityGenerator::lampTemplate);
  b.field("trafficLightTemplate", &CityGenerator::trafficLightTemplate);
  b.field("treeTemplate", &CityGenerator::treeTemplate);
  b.field("benchTemplate", &CityGenerator::benchTemplate);
  b.field("binTemplate", &CityGenerator::binTemplate);
  b.field("peopleCount", &CityGenerator::peopleCount);
  b.field("parkedCars", &CityGenerator::parkedCars);
  b.field("personTemplates", &CityGenerator::personTemplates);
  b.field("carTemplates", &CityGenerator::carTemplates);
  b.field("laneNodeTemplate", &CityGenerator::laneNodeTemplate);
  b.field("junctionTemplate", &CityGenerator::junctionTemplate);
  b.field("nodeSpacing", &CityGenerator::nodeSpacing);
  b.field("stopLineInset", &CityGenerator::stopLineInset);
  b.field("sidewalkPointSpacing", &CityGenerator::sidewalkPointSpacing);
  b.state("built", &CityGenerator::built_);
  b.state("buildingCount", &CityGenerator::buildingCount_);
  b.state("pieceCount", &CityGenerator::pieceCount_);
  b.state("laneNodeCount", &CityGenerator::laneNodeCount_);
  b.state("junctionCount", &CityGenerator::junctionCount_);
}

namespace {
// Streets are drawn this thick, their top just above the ground's (which lies at y = 0).
constexpr float kStreetThickness = 0.02f;
constexpr float kGroundThickness = 1.0f;
constexpr float kSidewalkHeight = 0.15f;  // m, the pavement's top above the street
constexpr float kShopHeight = 4.0f;       // m, the ledge over the shop fronts
// Parked cars: the centre line this far in from the kerb (a car is about 1.8 m wide, so it keeps
// well out of the lane beside it), at least kTurnRoom past the first node of that lane and
// kCornerClear before the far crossing's kerb line (the zebra lies there).
constexpr float kParkedKerbOffset = 1.05f;
constexpr float kParkedHalfLength = 2.3f;
constexpr float kTurnRoom = 14.0f;
constexpr float kCornerClear = 6.0f;
}  // namespace

Ref<CityGenerator> CityGenerator::instance_;

CityGenerator* CityGenerator::Instance() { return FindInstance(instance_); }

namespace {
// The block interval along one axis holding `a` (lines ascending, blocks between them).
bool InBlock(const std::vector<float>& lines, float half, float a) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (a >= lines[i] + half && a <= lines[i + 1] - half) return true;
  return false;
}
// `a` clamped into the nearest block interval, `inset` in from its edges.
float IntoBlock(const std::vector<float>& lines, float half, float inset, float a) {
  float best = a, bestD = 1e30f;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const float lo = lines[i] + half + inset, hi = lines[i + 1] - half - inset;
    const float c = std::clamp(a, lo, std::max(lo, hi));
    if (std::abs(c - a) < bestD) {
      bestD = std::abs(c - a);
      best = c;
    }
  }
  return best;
}
}  // namespace

bool CityGenerator::Walkable(Vec3 world) const {
  const Vec3 p = transform().InverseTransformPoint(world);
  const std::vector<float> xs = StreetLines(blocksX), zs = StreetLines(blocksZ);
  const float half = streetWidth * 0.5f;
  const bool bx = InBlock(xs, half, p.x), bz = InBlock(zs, half, p.z);
  if (bx && bz) return true;
  // A zebra lies across the street at each end of a stretch, 0.5 to 3.5 m past the crossing.
  auto onZebra = [&](float across, float along, const std::vector<float>& acrossLines, const std::vector<float>& alongLines) {
    bool onStreet = false;
    for (float l : acrossLines) onStreet = onStreet || std::abs(across - l) <= half;  // kerb to kerb
    if (!onStreet) return false;
    for (float l : alongLines) {
      const float d = std::abs(along - l) - half;
      if (d >= 0.5f && d <= 3.5f) return true;
    }
    return false;
  };
  return (bz && onZebra(p.x, p.z, xs, zs)) || (bx && onZebra(p.z, p.x, zs, xs));
}

Vec3 CityGenerator::NearestSidewalk(Vec3 world) const {
  Vec3 p = transform().InverseTransformPoint(world);
  const float half = streetWidth * 0.5f, inset = std::min(1.0f, static_cast<float>(blockSize) * 0.25f);
  p.x = IntoBlock(StreetLines(blocksX), half, inset, p.x);
  p.z = IntoBlock(StreetLines(blocksZ), half, inset, p.z);
  return transform().TransformPoint(p);
}

// Gives blocks + 1 lines, because streets also run along the outer sides. The halving is an
// integer division, so one line falls on 0 and an odd count leans to the positive side: 3 blocks
// at a pitch of 50 give -50, 0, 50 and 100. Block b lies between lines b and b + 1, which the
// loops over blocks rely on.
std::vector<float> CityGenerator::StreetLines(int blocks) const {
  const float pitch = blockSize + streetWidth;
  std::vector<float> lines;
  for (int i = 0; i <= blocks; ++i) lines.push_back(static_cast<float>(i - blocks / 2) * pitch);
  return lines;
}

float CityGenerator::AreaMin(int blocks) const { return StreetLines(blocks).front() - streetWidth * 0.5f; }
float CityGenerator::AreaMax(int blocks) const { return StreetLines(blocks).back() + streetWidth * 0.5f; }

// Build adds objects and removes none, so a second run would lay another city over the first; the
// flag prevents that.
void CityGenerator::Awake() {
  if (!built_) Build();
}

// Stretches a template to a size. `size` becomes the local scale, so it reads as metres only for a
// template one unit wide; `centre` is in the parent's space. Nothing is counted here: callers
// raise pieceCount_ themselves.
GameObject* CityGenerator::Place(const TemplateRef& t, const std::string& name, Transform& parent, Vec3 centre,
                                 Vec3 size) {
  if (!t) return nullptr;
  GameObject* o = Instantiate(t, parent.TransformPoint(centre), parent.rotation(), &parent);
  o->name = name;
  o->transform().setLocalScale(size);
  return o;
}

// For props that keep their own size: no scale is set, yaw is in degrees on top of the parent's
// rotation, and the piece is counted here, so callers must not count it again.
GameObject* CityGenerator::Put(const TemplateRef& t, Transform& parent, Vec3 at, float yaw) {
  if (!t) return nullptr;
  GameObject* o = Instantiate(t, parent.TransformPoint(at), parent.rotation() * Euler(0, yaw, 0), &parent);
  ++pieceCount_;
  return o;
}

void CityGenerator::DressStreets(Transform& root) {
  if (!markingTemplate && !crossingTemplate) return;
  GameObject* group = root.gameObject().AddChild(std::make_unique<GameObject>("Markings"));
  Transform& g = group->transform();
  const std::vector<float> xs = StreetLines(blocksX), zs = StreetLines(blocksZ);
  const float w = streetWidth;
  // One stretch per street between two crossings: a dashed centre line, a zebra at each end.
  auto stretch = [&](bool alongZ, float line, float from, float to) {
    const float len = to - from, mid = (from + to) * 0.5f;
    if (len <= 8) return;
    // Both helpers swap X and Z for a street along X, so the code below deals only in along and
    // across.
    auto at = [&](float along, float y) { return alongZ ? Vec3(line, y, along) : Vec3(along, y, line); };
    auto size = [&](float across, float along) { return alongZ ? Vec3(across, 0.01f, along) : Vec3(along, 0.01f, across); };
    // The zebras are centred 2 m from the ends and 3 m long, so they cover 0.5 to 3.5 m. Taking 9
    // m off the line ends it 4.5 m in, a metre short of them: 31 m of line on a 40 m stretch.
    if (Place(markingTemplate, "Line", g, at(mid, 0.02f), size(0.16f, len - 9))) ++pieceCount_;
    for (float end : {from + 2.0f, to - 2.0f})
      if (Place(crossingTemplate, "Crossing", g, at(end, 0.021f), size(w - 1.5f, 3))) ++pieceCount_;
  };
  for (float x : xs)
    for (std::size_t j = 0; j + 1 < zs.size(); ++j) stretch(true, x, zs[j] + w * 0.5f, zs[j + 1] - w * 0.5f);
  for (float z : zs)
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) stretch(false, z, xs[i] + w * 0.5f, xs[i + 1] - w * 0.5f);
}

void CityGenerator::BuildRoads(Transform& root) {
  // Lanes and junctions link to each other, so without either template neither is built.
  if (!laneNodeTemplate || !junctionTemplate) return;
  const std::vector<float> xs = StreetLines(blocksX), zs = StreetLines(blocksZ);
  const float w = streetWidth, lane = w * 0.25f;  // a lane's centre line, from the street's
  GameObject* roads = root.gameObject().AddChild(std::make_unique<GameObject>("Roads"));
  Transform& r = roads->transform();
  // One junction per crossing, indexed [i][j] by street line along X and along Z.
  std::vector<std::vector<Junction*>> junctions(xs.size(), std::vector<Junction*>(zs.size(), nullptr));
  // All junctions must exist before the first lane, since laneOf links a lane to both its ends.
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = 0; j < zs.size(); ++j) {
      GameObject* o = Instantiate(junctionTemplate, r.TransformPoint(Vec3(xs[i], 0.05f, zs[j])), r.rotation(), &r);
      o->name = "Junction_" + std::to_string(i) + "_" + std::to_string(j);
      Junction* junction = o->GetComponent<Junction>();
      if (!junction) junction = o->AddComponent<Junction>();
      junction->numberOfExits = 0;
      junctions[i][j] = junction;
      ++junctionCount_;
    }
  // A lane leaving a crossing takes the next free exit. In this grid at most four leave, one per
  // neighbouring crossing, so the limit of 4 drops none.
  auto addExit = [](Junction* j, Transform& first) {
    Ref<Transform>* exits[4] = {&j->exit1, &j->exit2, &j->exit3, &j->exit4};
    if (j->numberOfExits < 4) *exits[j->numberOfExits++] = &first;
  };
  // A lane from `a` to `b` (local metres) between the junction behind and the one ahead.
  auto laneOf = [&](const std::string& name, Vec3 a, Vec3 b, Junction* behind, Junction* ahead) {
    GameObject* laneObject = roads->AddChild(std::make_unique<GameObject>(name));
    const Vec3 heading = Normalized(b - a);
    // nodeSpacing is an upper limit: the lane is cut into equal parts no longer than that. 28 m at
    // a spacing of 10 gives ceil(2.8) + 1 = 4 nodes, 9.33 m apart. Spacings under 1 m count as 1,
    // and the minimum of two nodes keeps n - 1 from being zero below.
    const int n = std::max(2, static_cast<int>(std::ceil(Distance(a, b) / std::max(1.0f, static_cast<float>(nodeSpacing)))) + 1);
    WayPoint* previous = nullptr;
    for (int k = 0; k < n; ++k) {
      const Vec3 at = a + (b - a) * (static_cast<float>(k) / static_cast<float>(n - 1));
      GameObject* o = Instantiate(laneNodeTemplate, r.TransformPoint(at), r.rotation() * LookRotation(heading), &laneObject->transform());
      o->name = "Node" + std::to_string(k);
      WayPoint* node = o->GetComponent<WayPoint>();
      if (!node) node = o->AddComponent<WayPoint>();
      // The nodes form a chain linked both ways with a junction at either end: the first node
      // points back to the one behind and becomes its exit, the last points on to the one ahead.
      if (previous) {
        previous->nextNode = &o->transform();
        node->previousNode = &previous->transform();
      } else {
        node->previousNode = &behind->transform();
        addExit(behind, o->transform());
      }
      previous = node;
      ++laneNodeCount_;
    }
    previous->nextNode = &ahead->transform();
  };
  // Lanes stop half a street plus stopLineInset from the crossing's centre, which leaves blockSize
  // - 2 * stopLineInset of length. Under 2 m the lane is left out and its junctions get no exit
  // for it.
  const float inset = w * 0.5f + stopLineInset;
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
      const float from = zs[j] + inset, to = zs[j + 1] - inset;
      if (to - from < 2) continue;
      const std::string id = std::to_string(i) + "_" + std::to_string(j);
      // Lanes keep to the right of their heading: northbound on the +X side, southbound on the -X
      // side with its ends and junctions swapped. On a 12 m street they lie 3 m either side of the
      // line.
      laneOf("LaneN_" + id, Vec3(xs[i] + lane, 0.05f, from), Vec3(xs[i] + lane, 0.05f, to), junctions[i][j], junctions[i][j + 1]);
      laneOf("LaneS_" + id, Vec3(xs[i] - lane, 0.05f, to), Vec3(xs[i] - lane, 0.05f, from), junctions[i][j + 1], junctions[i][j]);
    }
  for (std::size_t j = 0; j < zs.size(); ++j)
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      const float from = xs[i] + inset, to = xs[i + 1] - inset;
      if (to - from < 2) continue;
      const std::string id = std::to_string(i) + "_" + std::to_string(j);
      laneOf("LaneE_" + id, Vec3(from, 0.05f, zs[j] - lane), Vec3(to, 0.05f, zs[j] - lane), junctions[i][j], junctions[i + 1][j]);
      laneOf("LaneW_" + id, Vec3(to, 0.05f, zs[j] + lane), Vec3(from, 0.05f, zs[j] + lane), junctions[i + 1][j], junctions[i][j]);
    }
}

void CityGenerator::PlaceSidewalkPoints(Transform& root) {
  if (sidewalkPointSpacing <= 0) return;
  const std::vector<float> xs = StreetLines(blocksX), zs = StreetLines(blocksZ);
  const float pitch = blockSize + streetWidth, half = blockSize * 0.5f;
  const float in = std::min(half, std::max(0.8f, lotGap * 0.5f));  // from the kerb, clear of the buildings
  GameObject* group = root.gameObject().AddChild(std::make_unique<GameObject>("SidewalkPoints"));
  // Each point sits in the middle of an equal share of the side. A 40 m block with `in` = 1.5 and
  // a spacing of 10 has 37 m to divide, giving 3 points at -12.33, 0 and 12.33 m.
  const int n = std::max(1, static_cast<int>((blockSize - 2 * in) / sidewalkPointSpacing));
  for (int bx = 0; bx < blocksX; ++bx)
    for (int bz = 0; bz < blocksZ; ++bz) {
      const Vec3 centre(xs[static_cast<std::size_t>(bx)] + pitch * 0.5f, kSidewalkHeight, zs[static_cast<std::size_t>(bz)] + pitch * 0.5f);
      for (int side = 0; side < 4; ++side) {
        const Quat turn = Euler(0, 90.0f * static_cast<float>(side), 0);
        for (int k = 0; k < n; ++k) {
          const float along = -half + in + (blockSize - 2 * in) * (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
          // Facing along the sidewalk, the way a walker would go.
          GameObject* o = group->AddChild(std::make_unique<GameObject>("SidewalkPoint"));
          o->transform().setLocalPosition(centre + Rotate(turn, Vec3(along, 0, half - in)));
          // A quarter turn from facing the street, so the points lead clockwise round the block
          // seen from above: east along the north side, south along the east side.
          o->transform().setLocalRotation(turn * Euler(0, 90, 0));
          o->AddComponent<SidewalkPoint>();
        }
      }
    }
}

void CityGenerator::Populate(Transform& root, Random& random) {
  const std::vector<float> xs = StreetLines(blocksX), zs = StreetLines(blocksZ);
  const float pitch = blockSize + streetWidth;
  if (!personTemplates.empty() && peopleCount > 0) {
    GameObject* group = root.gameObject().AddChild(std::make_unique<GameObject>("People"));
    for (int i = 0; i < peopleCount; ++i) {
      // A block, a side, a place along it on the sidewalk.
      const int bx = random.RangeExclusive(0, blocksX), bz = random.RangeExclusive(0, blocksZ);
      const Vec3 centre(xs[static_cast<std::size_t>(bx)] + pitch * 0.5f, kSidewalkHeight, zs[static_cast<std::size_t>(bz)] + pitch * 0.5f);
      const float yaw = 90.0f * static_cast<float>(random.RangeInclusive(0, 3));
      const float along = random.Range(-0.42f, 0.42f) * blockSize, in = random.Range(0.8f, std::max(1.0f, sidewalkWidth - 0.5f));
      const Vec3 at = centre + Rotate(Euler(0, yaw, 0), Vec3(along, 0, blockSize * 0.5f - in));
      const TemplateRef& t = personTemplates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(personTemplates.size())))];
      Put(t, group->transform(), at, yaw + random.Range(-150.0f, 150.0f));
    }
  }
  if (!carTemplates.empty() && parkedCars > 0) {
    GameObject* group = root.gameObject().AddChild(std::make_unique<GameObject>("ParkedCars"));
    // Every kerb of every stretch of street takes one car (its free length is about two car
    // lengths): a kerb drawn again passes the car on to the next free one.
    struct Kerb {
      bool alongZ;
      int line, span;
      float side;
    };
    std::vector<Kerb> kerbs;
    for (int z = 0; z < 2; ++z)
      for (int line = 0; line <= (z ? blocksX : blocksZ); ++line)
        for (int span = 0; span < (z ? blocksZ : blocksX); ++span)
          for (float side : {-1.0f, 1.0f}) kerbs.push_back({z == 1, line, span, side});
    std::vector<bool> taken(kerbs.size(), false);
    int free = static_cast<int>(kerbs.size());
    for (int i = 0; i < parkedCars && free > 0; ++i) {
      // A stretch of street, a kerb side, a place along it clear of the crossings.
      const bool drawnZ = random.Value() < 0.5f;
      const int drawnLine = random.RangeExclusive(0, (drawnZ ? blocksX : blocksZ) + 1);
      const int drawnSpan = random.RangeExclusive(0, drawnZ ? blocksZ : blocksX);
      const float drawnSide = random.Value() < 0.5f ? -1.0f : 1.0f;
      std::size_t k = 0;
      while (!(kerbs[k].alongZ == drawnZ && kerbs[k].line == drawnLine && kerbs[k].span == drawnSpan && kerbs[k].side == drawnSide)) ++k;
      while (taken[k]) k = (k + 1) % kerbs.size();
      taken[k] = true;
      --free;
      const bool alongZ = kerbs[k].alongZ;
      const int line = kerbs[k].line, span = kerbs[k].span;
      const float side = kerbs[k].side;
      const float l = (alongZ ? xs : zs)[static_cast<std::size_t>(line)];
      // Clear of the turning paths: the kerb beside a lane stays free from its start (where cars
      // turning in from the crossing swing out towards the kerb) for a stretch of turnRoom past
      // its first node, and the far end keeps clear of the zebra crossing and the corner.
      const bool lanePositive = alongZ ? side > 0 : side < 0;  // its lane runs towards +Z / +X
      const float lo = (alongZ ? zs : xs)[static_cast<std::size_t>(span)], hi = lo + blockSize + streetWidth;
      const float startClear = streetWidth * 0.5f + stopLineInset + kTurnRoom + kParkedHalfLength;
      const float endClear = streetWidth * 0.5f + kCornerClear + kParkedHalfLength;
      const float from = lanePositive ? lo + startClear : lo + endClear;
      const float to = lanePositive ? hi - endClear : hi - startClear;
      const float along = random.Range(from, std::max(from, to));
      const float across = l + side * (streetWidth * 0.5f - kParkedKerbOffset);
      // Cars drive on the right: they park facing the way their side of the street runs.
      const float yaw = alongZ ? (side > 0 ? 0.0f : 180.0f) : (side > 0 ? 270.0f : 90.0f);
      const TemplateRef& t = carTemplates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(carTemplates.size())))];
      Put(t, group->transform(), alongZ ? Vec3(across, 0, along) : Vec3(along, 0, across), yaw);
    }
  }
}

// `block` has its origin at the block's centre on the ground, and the roofs and lots passed in
// must be in that space. How many draws are made here depends on tuning and templates, and the
// same stream goes on to the next block, so one draw more or less changes what follows.
void CityGenerator::DressBlock(Transform& block, Random& random, const std::vector<std::pair<Vec3, Vec3>>& buildings,
                               const std::vector<std::pair<Vec3, float>>& emptyLots) {
  const float half = blockSize * 0.5f, top = kSidewalkHeight;
  if (Place(sidewalkTemplate, "Sidewalk", block, Vec3(0, top * 0.5f, 0), Vec3(blockSize, top, blockSize))) ++pieceCount_;
  if (kerbTemplate) {
    // The kerb stands 3 cm above the pavement. The east and west pieces are shortened by both kerb
    // widths, to 39.4 m on a 40 m block, so the corners are not filled twice.
    const float k = 0.3f, kh = top + 0.03f;
    Place(kerbTemplate, "KerbN", block, Vec3(0, kh * 0.5f, half - k * 0.5f), Vec3(blockSize, kh, k));
    Place(kerbTemplate, "KerbS", block, Vec3(0, kh * 0.5f, -half + k * 0.5f), Vec3(blockSize, kh, k));
    Place(kerbTemplate, "KerbE", block, Vec3(half - k * 0.5f, kh * 0.5f, 0), Vec3(k, kh, blockSize - 2 * k));
    Place(kerbTemplate, "KerbW", block, Vec3(-half + k * 0.5f, kh * 0.5f, 0), Vec3(k, kh, blockSize - 2 * k));
    pieceCount_ += 4;
  }
  // Along each of the four sides, facing out to the street: lamps at a spacing, trees between
  // them, now and then a bench or a bin; a traffic light at each corner.
  const float inset = std::min(sidewalkWidth * 0.35f, half);
  for (int side = 0; side < 4; ++side) {
    const float yaw = 90.0f * static_cast<float>(side);  // 0 faces north (+Z), 90 east
    const Quat turn = Euler(0, yaw, 0);
    auto edge = [&](float along, float in) { return Rotate(turn, Vec3(along, top, half - in)); };
    const float span = blockSize - 2 * inset;
    // Each lamp stands in the middle of its share of the side: a 40 m block with a 3 m sidewalk
    // has a span of 37.9, so a spacing of 12 gives three lamps, at -12.63, 0 and 12.63 m. A
    // spacing of 0 also drops the props between lamps, which share this loop.
    const int lamps = lampSpacing > 0 ? std::max(1, static_cast<int>(span / lampSpacing)) : 0;
    for (int i = 0; i < lamps; ++i) {
      const float along = -span * 0.5f + span * (static_cast<float>(i) + 0.5f) / static_cast<float>(lamps);
      Put(lampTemplate, block, edge(along, inset), yaw);
      const float between = along + span * 0.5f / static_cast<float>(lamps);
      // Half a share past the last lamp is the end of the side, so nothing goes there unless the
      // lamp is the only one.
      if (i + 1 < lamps || lamps == 1) {
        const float r = random.Value();
        // The tree's yaw is drawn before Put looks at the template, so an empty treeTemplate does
        // not shift later draws.
        if (r < 0.6f) Put(treeTemplate, block, edge(between, inset + 0.3f), yaw + random.Range(0, 360));
        else if (r < 0.8f) Put(benchTemplate, block, edge(between, inset + 0.6f), yaw);
        else Put(binTemplate, block, edge(between, inset), yaw);
      }
    }
    // Each side sets the light at its clockwise end, which covers all four corners, and the extra
    // 45 degrees turns it out towards the crossing.
    Put(trafficLightTemplate, block, Rotate(turn, Vec3(half - 1.2f, top, half - 1.2f)), yaw + 45);
  }
  // Buildings: ledges over the shop fronts, cornices on each roof, rooftop props; the tallest
  // roof of the block that is large enough carries the helipad instead.
  std::size_t tallest = buildings.size();
  // buildings.size() stands for no helipad roof and remains when none is 12 m wide, so the
  // comparison with i below never matches. Of equal heights the first wins.
  for (std::size_t i = 0; i < buildings.size(); ++i)
    if (buildings[i].second.x >= 12 && (tallest == buildings.size() || buildings[i].first.y > buildings[tallest].first.y)) tallest = i;
  for (std::size_t i = 0; i < buildings.size(); ++i) {
    const Vec3 roof = buildings[i].first, size = buildings[i].second;  // roof centre, top tier size
    if (ledgeTemplate) {
      Place(ledgeTemplate, "Cornice", block, roof - Vec3(0, 0.2f, 0), Vec3(size.x + 0.5f, 0.5f, size.z + 0.5f));
      ++pieceCount_;
    }
    if (i == tallest && helipadTemplate) {
      // Skipping the props skips their draws too, so setting helipadTemplate alters what the
      // stream gives later pieces.
      Put(helipadTemplate, block, roof, 0);
      continue;
    }
    const int props = roofTemplates.empty() ? 0 : random.RangeInclusive(1, 3);
    for (int k = 0; k < props; ++k) {
      const TemplateRef& t = roofTemplates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(roofTemplates.size())))];
      // Prop origins stay in the middle 60 percent of the roof, within 3.6 m of the centre on a 12
      // m one.
      const Vec3 at = roof + Vec3(random.Range(-0.3f, 0.3f) * size.x, 0, random.Range(-0.3f, 0.3f) * size.z);
      Put(t, block, at, 90.0f * static_cast<float>(random.RangeInclusive(0, 3)));
    }
  }
  // Parks: a lawn with trees and a bench.
  for (const auto& [centre, lot] : emptyLots) {
    // Without a lawn template the lot gets no trees or bench either.
    if (!parkTemplate) break;
    Place(parkTemplate, "Park", block, centre + Vec3(0, top + 0.03f, 0), Vec3(lot, 0.06f, lot));
    ++pieceCount_;
    for (int k = 0; k < 4; ++k)
      Put(treeTemplate, block, centre + Vec3(random.Range(-0.35f, 0.35f) * lot, top, random.Range(-0.35f, 0.35f) * lot), random.Range(0, 360));
    Put(benchTemplate, block, centre + Vec3(0, top, -lot * 0.2f), 0);
  }
}

void CityGenerator::Build() {
  built_ = true;
  buildingCount_ = 0;
  pieceCount_ = 0;
  laneNodeCount_ = 0;
  junctionCount_ = 0;
  Random random(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)));
  Transform& root = transform();
  const std::vector<float> xs = StreetLines(blocksX), zs = StreetLines(blocksZ);
  const float x0 = AreaMin(blocksX), x1 = AreaMax(blocksX);
  const float z0 = AreaMin(blocksZ), z1 = AreaMax(blocksZ);
  const float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f;

  const float outer = wallThickness + groundMargin;
  Place(groundTemplate, "Ground", root, Vec3(cx, -kGroundThickness * 0.5f, cz),
        Vec3(x1 - x0 + 2 * outer, kGroundThickness, z1 - z0 + 2 * outer));

  // Streets: one strip per line and direction, the full length of the area.
  GameObject* streets = root.gameObject().AddChild(std::make_unique<GameObject>("Streets"));
  for (std::size_t i = 0; i < xs.size(); ++i)
    Place(streetTemplate, "StreetX" + std::to_string(i), streets->transform(), Vec3(xs[i], 0, cz),
          Vec3(streetWidth, kStreetThickness, z1 - z0));
  for (std::size_t i = 0; i < zs.size(); ++i)
    Place(streetTemplate, "StreetZ" + std::to_string(i), streets->transform(), Vec3(cx, 0.001f, zs[i]),
          Vec3(x1 - x0, kStreetThickness, streetWidth));

  // Blocks of lots: each lot is the block's square split lotsPerSide ways, less the gaps.
  GameObject* blocks = root.gameObject().AddChild(std::make_unique<GameObject>("Blocks"));
  // Setback tiers and ledges (beside the blocks, so a block's children are its buildings), and
  // each block's dressing.
  GameObject* details = root.gameObject().AddChild(std::make_unique<GameObject>("Details"));
  GameObject* dressing = root.gameObject().AddChild(std::make_unique<GameObject>("Dressing"));
  Random dress(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 2654435761u + 12345u);
  DressStreets(root);
  const int lots = lotsPerSide;
  const float lot = std::max(0.0f, (blockSize - lotGap * static_cast<float>(lots + 1)) / static_cast<float>(lots));
  for (int bx = 0; bx < blocksX; ++bx)
    for (int bz = 0; bz < blocksZ; ++bz) {
      GameObject* block = blocks->AddChild(
          std::make_unique<GameObject>("Block_" + std::to_string(bx) + "_" + std::to_string(bz)));
      const float left = xs[static_cast<std::size_t>(bx)] + streetWidth * 0.5f;
      const float south = zs[static_cast<std::size_t>(bz)] + streetWidth * 0.5f;
      block->transform().setLocalPosition(Vec3(left + blockSize * 0.5f, 0, south + blockSize * 0.5f));
      int n = 0;
      std::vector<std::pair<Vec3, Vec3>> roofs;
      std::vector<std::pair<Vec3, float>> emptyLots;
      for (int lx = 0; lx < lots; ++lx)
        for (int lz = 0; lz < lots; ++lz) {
          // Both draws happen for every lot, so one lot's choice never shifts the next one's.
          float h = random.Range(minHeight, maxHeight);
          const bool empty = random.Value() < emptyLotShare;
          const int pick = random.RangeExclusive(0, static_cast<int>(buildingTemplates.size()));
          const float px = -blockSize * 0.5f + lotGap + (lot + lotGap) * static_cast<float>(lx) + lot * 0.5f;
          const float pz = -blockSize * 0.5f + lotGap + (lot + lotGap) * static_cast<float>(lz) + lot * 0.5f;
          const bool low = dress.Value() < lowShare, stepped = dress.Value() < setbackShare;
          if (empty && lot > 0) emptyLots.push_back({Vec3(px, 0, pz), lot});
          if (empty || buildingTemplates.empty() || lot <= 0 || h <= 0) continue;
          if (low) h = minHeight + (h - minHeight) * 0.15f;
          const TemplateRef& look = buildingTemplates[static_cast<std::size_t>(pick)];
          // A tall building may step back: a base, then one or two narrower tiers up to h.
          float base = h;
          if (stepped && h > 20) base = std::max(static_cast<float>(minHeight), h * (h > 32 ? 0.45f : 0.6f));
          if (!Place(look, "Building_" + std::to_string(n++), block->transform(), Vec3(px, base * 0.5f, pz), Vec3(lot, base, lot)))
            continue;
          ++buildingCount_;
          if (ledgeTemplate && base > kShopHeight + 2) {
            Place(ledgeTemplate, "Ledge", details->transform(), block->transform().localPosition() + Vec3(px, kShopHeight, pz),
                  Vec3(lot + 0.6f, 0.25f, lot + 0.6f));
            ++pieceCount_;
          }
          Vec3 roofSize(lot, 0, lot);
          float bottom = base;
          const float widths[2] = {0.72f, 0.48f};
          const float tops[2] = {h > 32 ? h * 0.78f : h, h};
          for (int tier = 0; tier < 2 && bottom < h - 0.01f; ++tier) {
            const float t = tops[tier], wide = lot * widths[tier];
            if (ledgeTemplate)
              Place(ledgeTemplate, "Cornice", details->transform(), block->transform().localPosition() + Vec3(px, bottom - 0.2f, pz),
                    Vec3(roofSize.x + 0.5f, 0.5f, roofSize.z + 0.5f));
            Place(look, "Tier", details->transform(), block->transform().localPosition() + Vec3(px, (bottom + t) * 0.5f, pz),
                  Vec3(wide, t - bottom, wide));
            roofSize = Vec3(wide, 0, wide);
            bottom = t;
          }
          roofs.push_back({Vec3(px, bottom, pz), roofSize});
        }
      GameObject* dressed = dressing->AddChild(std::make_unique<GameObject>(block->name));
      dressed->transform().setLocalPosition(block->transform().localPosition());
      DressBlock(dressed->transform(), dress, roofs, emptyLots);
    }

  Populate(root, dress);
  BuildRoads(root);
  PlaceSidewalkPoints(root);

  // The boundary wall: four slabs just outside the area, overlapping at the corners.
  if (wallHeight > 0) {
    GameObject* walls = root.gameObject().AddChild(std::make_unique<GameObject>("Boundary"));
    const float t = wallThickness, y = wallHeight * 0.5f;
    const float spanX = x1 - x0 + 2 * t, spanZ = z1 - z0 + 2 * t;
    Place(wallTemplate, "North", walls->transform(), Vec3(cx, y, z1 + t * 0.5f), Vec3(spanX, wallHeight, t));
    Place(wallTemplate, "South", walls->transform(), Vec3(cx, y, z0 - t * 0.5f), Vec3(spanX, wallHeight, t));
    Place(wallTemplate, "East", walls->transform(), Vec3(x1 + t * 0.5f, y, cz), Vec3(t, wallHeight, spanZ));
    Place(wallTemplate, "West", walls->transform(), Vec3(x0 - t * 0.5f, y, cz), Vec3(t, wallHeight, spanZ));
    // Above the wall an unseen barrier up to kBarrierTop, so no climb, jump or glide leaves the
    // city over it. It is in the "Ignore Raycast" layer: crawling, grapples and the camera's
    // rays do not see it (nothing to climb or hook), bodies still collide with it.
    const float top = std::max(kBarrierTop, static_cast<float>(wallHeight) + 1), h = top - wallHeight, by = wallHeight + h * 0.5f;
    auto barrier = [&](const char* name, Vec3 centre, Vec3 size) {
      GameObject* o = walls->AddChild(std::make_unique<GameObject>(name));
      o->layer = Physics::kIgnoreRaycastLayer;
      o->transform().setLocalPosition(centre);
      o->AddComponent<BoxCollider>()->size = size;
    };
    barrier("NorthBarrier", Vec3(cx, by, z1 + t * 0.5f), Vec3(spanX, h, t));
    barrier("SouthBarrier", Vec3(cx, by, z0 - t * 0.5f), Vec3(spanX, h, t));
    barrier("EastBarrier", Vec3(x1 + t * 0.5f, by, cz), Vec3(t, h, spanZ));
    barrier("WestBarrier", Vec3(x0 - t * 0.5f, by, cz), Vec3(t, h, spanZ));
  }
}

}  // namespace cape
