// The city benchmark's workload: its seeded spawn rules against the spawns the peer engine
// prints, and that a run repeats exactly.
//
// tests/data/city_spawns.txt is a copy of spawns.txt from the peer's benchmark folder (the
// shared bench/peer/), the output of the peer's run with its spawn dump switched on.
#include "bench/city/CityWorkload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace cape::test {
namespace {

std::vector<std::string> ReferenceLines() {
  std::ifstream in(CAPE_SOURCE_DIR "/tests/data/city_spawns.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(CityWorkload, SpawnRulesReproduceThePeersSpawns) {
  const std::vector<std::string> reference = ReferenceLines();
  ASSERT_EQ(reference.size(), 250u) << "tests/data/city_spawns.txt";
  const std::vector<CitySpawn> spawns = CityWorkload::Spawns();
  ASSERT_EQ(spawns.size(), reference.size());
  for (std::size_t i = 0; i < spawns.size(); ++i) EXPECT_EQ(spawns[i].Line(), reference[i]) << "line " << i + 1;
}

// Positions and counts after a short run, bit for bit.
struct RunPrint {
  std::uint64_t hash, rays, hits, sweeps;
  int onFloor;
  bool operator==(const RunPrint&) const = default;
};

RunPrint ShortRun(int frames, bool& walkerInABuilding) {
  CityWorkload city;
  city.Build();
  const CityFigures f = city.Run(frames);
  // No walker may stand inside a building's footprint (8 x 8 on the 16 m pitch) grown by its radius.
  walkerInABuilding = false;
  city.engine().ForEachLiveObject([&](GameObject& o) {
    if (o.name != "Walker") return;
    const Vec3 p = o.transform().position();
    // The nearest building centre: they sit at 16k + 8 for |16k + 8| <= 152.
    const float cx = std::round((p.x - 8) / 16) * 16 + 8, cz = std::round((p.z - 8) / 16) * 16 + 8;
    if (std::fabs(cx) <= 152 && std::fabs(cz) <= 152 && std::fabs(p.x - cx) < 4.29f && std::fabs(p.z - cz) < 4.29f)
      walkerInABuilding = true;
  });
  return RunPrint{f.positionHash, f.raysCast, f.rayHits, f.sweeps, f.walkersOnFloor};
}

TEST(CityWorkload, TwoRunsEndBitForBitAlikeAndKeepWalkersOutOfBuildings) {
  bool inside1 = true, inside2 = true;
  const RunPrint first = ShortRun(300, inside1);
  const RunPrint second = ShortRun(300, inside2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.rays, 300u * 1000u);
  EXPECT_GT(first.hits, 0u);
  EXPECT_EQ(first.onFloor, CityWorkload::kWalkers);
  EXPECT_FALSE(inside1);
}

}  // namespace
}  // namespace cape::test
