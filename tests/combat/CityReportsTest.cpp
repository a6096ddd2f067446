// Death reports reach the scene's wanted-level manager through the registry: its
// UpdateWantedLevel operation runs and a count field drops by one; without a manager (or with
// it inactive) nothing happens.
#include "combat/CityReports.h"

#include "tests/combat/CombatFixture.h"

namespace cape::test {
namespace {

// Stands in for the wanted-level manager under a name of its own.
class ReportsProbe : public Component {
  CAPE_COMPONENT(ReportsProbe)
public:
  int kills = 0;
  int currentNumberOfCopVehiclesInScene = 3;
  void UpdateWantedLevel() { ++kills; }
};
CAPE_REGISTER(ReportsProbe) {
  b.field("currentNumberOfCopVehiclesInScene", &ReportsProbe::currentNumberOfCopVehiclesInScene);
  b.op("UpdateWantedLevel", &ReportsProbe::UpdateWantedLevel);
}

class CityReportsTest : public CombatFixture {};

TEST_F(CityReportsTest, TheKillAndTheLowerCountReachTheManagerOfTheScene) {
  CityReports::ReportKill("ReportsProbe");  // nobody to tell yet
  auto* probe = world.SpawnWith<ReportsProbe>("Wanted");
  CityReports::ReportKill("ReportsProbe");
  CityReports::LowerWantedCount("currentNumberOfCopVehiclesInScene", "ReportsProbe");
  CityReports::LowerWantedCount("noSuchField", "ReportsProbe");
  EXPECT_EQ(probe->kills, 1);
  EXPECT_EQ(probe->currentNumberOfCopVehiclesInScene, 2);
  probe->gameObject().SetActive(false);
  CityReports::ReportKill("ReportsProbe");
  EXPECT_EQ(probe->kills, 1);
}

}  // namespace
}  // namespace cape::test
