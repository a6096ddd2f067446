#include "platform/kit/city/CityGenerator.h"

#include <algorithm>

#include "platform/core/Random.h"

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
  b.state("built", &CityGenerator::built_);
  b.state("buildingCount", &CityGenerator::buildingCount_);
}

namespace {
// Streets are drawn this thick, their top just above the ground's (which lies at y = 0).
constexpr float kStreetThickness = 0.02f;
constexpr float kGroundThickness = 1.0f;
}  // namespace

std::vector<float> CityGenerator::StreetLines(int blocks) const {
  const float pitch = blockSize + streetWidth;
  std::vector<float> lines;
  for (int i = 0; i <= blocks; ++i) lines.push_back(static_cast<float>(i - blocks / 2) * pitch);
  return lines;
}

float CityGenerator::AreaMin(int blocks) const { return StreetLines(blocks).front() - streetWidth * 0.5f; }
float CityGenerator::AreaMax(int blocks) const { return StreetLines(blocks).back() + streetWidth * 0.5f; }

void CityGenerator::Awake() {
  if (!built_) Build();
}

GameObject* CityGenerator::Place(const TemplateRef& t, const std::string& name, Transform& parent, Vec3 centre,
                                 Vec3 size) {
  if (!t) return nullptr;
  GameObject* o = Instantiate(t, parent.TransformPoint(centre), parent.rotation(), &parent);
  o->name = name;
  o->transform().setLocalScale(size);
  return o;
}

void CityGenerator::Build() {
  built_ = true;
  buildingCount_ = 0;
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
      for (int lx = 0; lx < lots; ++lx)
        for (int lz = 0; lz < lots; ++lz) {
          // Both draws happen for every lot, so one lot's choice never shifts the next one's.
          const float h = random.Range(minHeight, maxHeight);
          const bool empty = random.Value() < emptyLotShare;
          const int pick = random.RangeExclusive(0, static_cast<int>(buildingTemplates.size()));
          if (empty || buildingTemplates.empty() || lot <= 0 || h <= 0) continue;
          const float px = -blockSize * 0.5f + lotGap + (lot + lotGap) * static_cast<float>(lx) + lot * 0.5f;
          const float pz = -blockSize * 0.5f + lotGap + (lot + lotGap) * static_cast<float>(lz) + lot * 0.5f;
          if (Place(buildingTemplates[static_cast<std::size_t>(pick)], "Building_" + std::to_string(n++),
                    block->transform(), Vec3(px, h * 0.5f, pz), Vec3(lot, h, lot)))
            ++buildingCount_;
        }
    }

  // The boundary wall: four slabs just outside the area, overlapping at the corners.
  if (wallHeight > 0) {
    GameObject* walls = root.gameObject().AddChild(std::make_unique<GameObject>("Boundary"));
    const float t = wallThickness, y = wallHeight * 0.5f;
    const float spanX = x1 - x0 + 2 * t, spanZ = z1 - z0 + 2 * t;
    Place(wallTemplate, "North", walls->transform(), Vec3(cx, y, z1 + t * 0.5f), Vec3(spanX, wallHeight, t));
    Place(wallTemplate, "South", walls->transform(), Vec3(cx, y, z0 - t * 0.5f), Vec3(spanX, wallHeight, t));
    Place(wallTemplate, "East", walls->transform(), Vec3(x1 + t * 0.5f, y, cz), Vec3(t, wallHeight, spanZ));
    Place(wallTemplate, "West", walls->transform(), Vec3(x0 - t * 0.5f, y, cz), Vec3(t, wallHeight, spanZ));
  }
}

}  // namespace cape
